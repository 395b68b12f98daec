/*
 * Holds the chart's series and converts them to axis values and drawing positions. YAxisRange is
 * the common base: YAxisTicks and PointPosition both derive from it, so labels and points share
 * one scale. In the default mode it scans the data of all series on each call, so added or cleared
 * points take effect without any refresh step. AddData keeps non-finite values out, which that
 * scan and the divisions after it rely on.
 */
#include "engine/ui/LineChart.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace rb::engine {

namespace {

// 1, 2 or 5 times a power of ten, at least `raw`: the step of readable axis labels.
float NiceStep(float raw) {
    // The input must be above zero for the logarithm. For 30 the magnitude is 10 and the fraction
    // 3, which rounds up to 5, so the step is 50.
    const float magnitude = std::pow(10.0f, std::floor(std::log10(raw)));
    const float fraction = raw / magnitude;
    const float nice = fraction <= 1.0f ? 1.0f : fraction <= 2.0f ? 2.0f : fraction <= 5.0f ? 5.0f : 10.0f;
    return nice * magnitude;
}

// GetSeries returns this by reference for an unknown index, so it has to outlive the call.
const LineChart::Series kNoSeries{};

} // namespace

void LineChart::SetYRange(float minValue, float maxValue) {
    // Does not switch the mode: the values stay unused until the range type is Custom.
    m_YMin = minValue;
    m_YMax = maxValue;
}

void LineChart::ClearYAxisData() {
    m_YMinMaxType = MinMaxType::Default;
    m_YMin = 0.0f;
    m_YMax = 1.0f;
}

glm::vec2 LineChart::YAxisRange() const {
    if (m_YMinMaxType == MinMaxType::Custom) {
        // PointPosition divides by the span, so a maximum that is not above the minimum is
        // replaced: 5 to 5 becomes 5 to 6.
        return {m_YMin, m_YMax > m_YMin ? m_YMax : m_YMin + 1.0f};
    }
    bool any = false;
    float low = 0.0f;
    float high = 0.0f;
    for (const Series& series : m_Series) {
        for (float value : series.Data) {
            low = any ? std::min(low, value) : value;
            high = any ? std::max(high, value) : value;
            any = true;
        }
    }
    if (!any) {
        return {0.0f, 1.0f};
    }
    // Flat data has no span to take a step from, so it is widened first; a single value of 7 ends
    // up in the range 6 to 8.
    if (high - low < 1e-6f) {
        low -= 1.0f;
        high += 1.0f;
    }
    // Aims at about four steps, then rounds both ends outwards to whole steps. Data from 3 to 97
    // gives 23.5, hence a step of 50 and a range of 0 to 100.
    const float step = NiceStep((high - low) / 4.0f);
    return {std::floor(low / step) * step, std::ceil(high / step) * step};
}

std::vector<float> LineChart::YAxisTicks(int count) const {
    const glm::vec2 range = YAxisRange();
    // Two is the least that includes both ends, and it keeps the divisor below from being zero.
    // The ticks are even fractions of the range, not multiples of its rounding step: 0 to 100 with
    // five ticks gives 0, 25, 50, 75, 100.
    count = std::max(2, count);
    std::vector<float> ticks;
    for (int i = 0; i < count; ++i) {
        ticks.push_back(range.x + (range.y - range.x) * static_cast<float>(i) / static_cast<float>(count - 1));
    }
    return ticks;
}

const LineChart::Series& LineChart::GetSeries(int index) const {
    if (index < 0 || index >= SeriesCount()) {
        return kNoSeries;
    }
    return m_Series[static_cast<std::size_t>(index)];
}

int LineChart::AddSeries(std::string name) {
    // A new series inherits the line colour of the last one. Growing the vector can move its
    // elements, so a reference from GetSeries must not be held across this call.
    m_Series.push_back(
        Series{std::move(name), {}, m_Series.empty() ? Color{0.2f, 0.6f, 1.0f, 1.0f} : m_Series.back().LineColor});
    return SeriesCount() - 1;
}

void LineChart::ClearData() {
    for (Series& series : m_Series) {
        series.Data.clear();
    }
}

void LineChart::ClearSeriesData(int index) {
    if (index >= 0 && index < SeriesCount()) {
        m_Series[static_cast<std::size_t>(index)].Data.clear();
    }
}

void LineChart::AddData(int seriesIndex, float value) {
    if (seriesIndex < 0 || seriesIndex >= SeriesCount()) {
        Log::Error("LineChart: no series " + std::to_string(seriesIndex));
        return;
    }
    // One such point would turn the whole axis, and so every point, into NaN.
    if (!std::isfinite(value)) {
        Log::Error("LineChart: a value that is not a number is left out");
        return;
    }
    m_Series[static_cast<std::size_t>(seriesIndex)].Data.push_back(value);
}

glm::vec2 LineChart::PointPosition(int seriesIndex, int index) const {
    const RectTransform* rect = GetGameObject() != nullptr ? GetGameObject()->GetRectTransform() : nullptr;
    const Rect area = rect != nullptr ? rect->GetRect() : Rect{};
    const Series& series = GetSeries(seriesIndex);
    // Data longer than the category list widens the slot count, so six points on four categories
    // still fit inside; the 1 prevents division by zero when both are empty.
    const float slots = static_cast<float>(std::max<std::size_t>({m_Categories.size(), series.Data.size(), 1}));
    const glm::vec2 range = YAxisRange();
    // An index without a point falls back to the bottom of the range, while x still follows the
    // index.
    const float value = index >= 0 && index < static_cast<int>(series.Data.size())
                            ? series.Data[static_cast<std::size_t>(index)]
                            : range.x;
    // Points sit in the middle of their category's slot.
    const float x = area.X + (static_cast<float>(index) + 0.5f) / slots * area.Width;
    // Nothing is clamped, so with a custom range a value outside it lands outside the rectangle.
    // On a range of 0 to 100 and a height of 200, 25 sits 50 above the bottom.
    const float y = area.Y + (value - range.x) / (range.y - range.x) * area.Height;
    return {x, y};
}

} // namespace rb::engine
