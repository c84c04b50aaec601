#pragma once
// Fixture of the developer console's tests: fake surfaces from the font tests' factory (they
// record every blit), a 1024 x 768 desktop, and the program's console log listener attached
// to the log as it is at the program's start. The text a surface received is read back
// from the blits of the built-in font's image, whose glyph c lies at x = 6 + 8 * (c - 33).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui_test_support.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/font_fakes.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener_console.h"
#include "vosk/ui/desktopwidget.h"

namespace consoletest {

using fonttest::CFakeSurface;

// The glyphs the font's image drew onto the target, as lines of text by their y (blanks
// are not drawn, so they are missing), top to bottom.
inline std::vector<std::string> SystemFontText(const vosk::CFont* font, const vosk::IPixel* target)
{
    std::map<int, std::string> rows;
    const auto* image = font ? dynamic_cast<const CFakeSurface*>(font->GetImage()) : nullptr;
    if (!image)
        return {};
    for (const fonttest::SBlit& blit : image->blits)
        if (blit.to == target)
            rows[blit.destination.y] += char((blit.source.x - 6) / 8 + 33);
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.second);
    return out;
}

inline std::string WithoutBlanks(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out += c;
    return out;
}

class ConsoleTest : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Gfx::SetGfxFactory(&factory);
        listener = vosk::CLogListenerForConsole::GetSingleton();
        ASSERT_NE(listener, nullptr);
        // Tests that start the log afresh leave the listener behind on the old one.
        vosk::CLog::GetSingleton()->RemoveListener(listener);
        vosk::CLog::GetSingleton()->AddListener(listener);
        desktop = vosk::ui::CDesktopWidget::GetSingleton();
        desktop->ResizeWH(1024, 768);
    }
    void TearDown() override
    {
        UiTest::TearDown();
        Gfx::SetGfxFactory(nullptr);
    }

    fonttest::CFakeFactory factory;
    vosk::CLogListenerForConsole* listener = nullptr;
    vosk::ui::CDesktopWidget* desktop = nullptr;
};

}  // namespace consoletest
