#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {

// Sizes its object to what the layout group on it needs (a scroll view's content growing with its rows).
// Runs in the layout pass, before that group places the children; fitters below it run first, so a column of
// fitted sections fits in one pass.
class ContentSizeFitter : public Behaviour {
public:
    ContentSizeFitter() = default;
    ContentSizeFitter(const ContentSizeFitter&) = default;
    ContentSizeFitter& operator=(const ContentSizeFitter&) = default;
    ~ContentSizeFitter() override;
    void OnEnable() override;
    void OnDisable() override;

    enum class FitMode { Unconstrained, PreferredSize };

    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;

    // Answers whether the size changed.
    bool Fit();
};

} // namespace rb::engine
