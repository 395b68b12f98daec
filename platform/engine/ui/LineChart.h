#pragma once

#include "engine/ui/Graphic.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace rb::engine {

// A line chart in its rectangle: categories along x (one point per category, in order), values along y
// with an automatic or a custom range, a title, and one or more series of points.
class LineChart : public Graphic {
public:
    enum class MinMaxType { Default, Custom };

    struct Series {
        std::string Name;
        std::vector<float> Data;
        Color LineColor{0.2f, 0.6f, 1.0f, 1.0f};
    };

    LineChart() { SetRaycastTarget(false); }

    const std::string& Title() const { return m_Title; }
    void SetTitle(std::string title) { m_Title = std::move(title); }

    // The x axis.
    const std::vector<std::string>& Categories() const { return m_Categories; }
    void ClearXAxisData() { m_Categories.clear(); }
    void AddXAxisData(std::string category) { m_Categories.push_back(std::move(category)); }

    // The y axis. Default derives the range from the data (rounded out to whole steps); Custom uses
    // YMin/YMax as set.
    MinMaxType YMinMaxType() const { return m_YMinMaxType; }
    void SetYMinMaxType(MinMaxType type) { m_YMinMaxType = type; }
    void SetYRange(float minValue, float maxValue);
    float YMin() const { return m_YMin; }
    float YMax() const { return m_YMax; }
    // Back to the automatic range.
    void ClearYAxisData();
    // The range the chart draws with: {min, max}, max above min.
    glm::vec2 YAxisRange() const;
    // Evenly spaced labels between the range's ends, both ends included.
    std::vector<float> YAxisTicks(int count = 5) const;

    // Series: series 0 exists from the start.
    int SeriesCount() const { return static_cast<int>(m_Series.size()); }
    const Series& GetSeries(int index) const;
    int AddSeries(std::string name);
    // Drops every point of every series (the series stay).
    void ClearData();
    void ClearSeriesData(int index);
    // Appends a point; an unknown series or a value that is not a finite number is logged and ignored.
    void AddData(int seriesIndex, float value);

    // Where point `index` of a series lies in the object's own space, for drawing.
    glm::vec2 PointPosition(int seriesIndex, int index) const;

private:
    std::string m_Title;
    std::vector<std::string> m_Categories;
    MinMaxType m_YMinMaxType = MinMaxType::Default;
    float m_YMin = 0.0f;
    float m_YMax = 1.0f;
    std::vector<Series> m_Series{Series{"serie0", {}, {0.2f, 0.6f, 1.0f, 1.0f}}};
};

} // namespace rb::engine
