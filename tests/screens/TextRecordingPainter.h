#pragma once
// A painter for the screens' tests that keeps every text the toolkit asks it to draw, and every
// text it asks it to ready ahead of a paint (Painter::PrepareText).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Painter.h"

namespace tally::test {

class TextRecordingPainter : public Painter {
public:
    void FillRect(const PaintRect&, Color) override {}
    void FillRoundedRect(const PaintRect&, float, Color) override {}
    void DrawText(const PaintRect&, std::string_view text, const TextStyle&, Color) override {
        drawn.emplace_back(text);
    }
    void DrawIcon(const PaintRect&, uint32_t, float, Color) override {}
    void PushClip(const PaintRect&) override {}
    void PopClip() override {}
    Vec2 MeasureText(std::string_view text, const TextStyle& style, float) override {
        return {7.f * static_cast<float>(text.size()), style.fontSize};
    }
    void PrepareText(const PaintRect&, std::string_view text, const TextStyle&) override {
        prepared.emplace_back(text);
    }
    bool Drew(std::string_view text) const {
        return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
    }
    bool Prepared(std::string_view text) const {
        return std::find(prepared.begin(), prepared.end(), text) != prepared.end();
    }
    std::vector<std::string> drawn, prepared;
};

}  // namespace tally::test
