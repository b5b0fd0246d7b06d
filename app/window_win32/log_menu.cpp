/*
 * Shows a popup menu whose items are drawn here and returns the command picked. ShowLogMenu
 * measures the texts in the menu font, works out one column layout for the items, and gives
 * Windows a pointer to each item's data. While TrackPopupMenu runs, the owner passes
 * WM_MEASUREITEM and WM_DRAWITEM to the other two functions, which reach the layout through that
 * pointer. Font, texts and data are locals of ShowLogMenu, so the pointers hold only until it
 * returns.
 */
#include "app/window_win32/log_menu.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/window_win32/win32_handles.h"
#include "platform/windows/utf8_text.h"

namespace scrivolt::win32 {

namespace {

using platform::WideFromUtf8;

struct MenuItemDesign {
    LogMenuCommand Command;
    std::string_view Label;  // UTF-8
    std::string_view Shortcut;
};

// The order must match the enabled array in ShowLogMenu, which is read by the same index.
constexpr MenuItemDesign MenuItems[] = {
    {LogMenuCommand::Copy, "Копировать", "Ctrl+C"},
    {LogMenuCommand::SelectAll, "Выделить всё", "Ctrl+A"},
};

// Room in average characters of the menu's face: before a label (where the
// standard menu keeps its check mark), between the columns, after the shortcut.
constexpr int LeadingChars = 3;
constexpr int ColumnGapChars = 4;
constexpr int TrailingChars = 2;
constexpr UINT TextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;

// What one item needs while the menu is open; the menu's item data points here.
struct OpenItem {
    std::wstring Label;
    std::wstring Shortcut;
    HFONT Font;
    int ShortcutColumn;  // from the item's left edge
    int Width;
    int Height;
};

constexpr ULONG_PTR ItemMark = 0x5C4D454E;  // tells our items from any other owner-drawn ones
struct OpenItemData {
    ULONG_PTR Mark = ItemMark;
    OpenItem* Item;
};

// Null when the metrics or the font cannot be had; ShowLogMenu then uses a stock font.
UniqueFont MenuFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return UniqueFont(CreateFontIndirectW(&metrics.lfMenuFont));
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Null data or a different mark gives null, on which measuring and drawing report the item as not
// theirs.
const OpenItem* ItemOf(ULONG_PTR data) {
    const auto* open = reinterpret_cast<const OpenItemData*>(data);
    return open != nullptr && open->Mark == ItemMark ? open->Item : nullptr;
}

}  // namespace

LogMenuCommand ShowLogMenu(HWND owner, POINT at, bool copyEnabled, bool selectAllEnabled) {
    const UniqueFont font = MenuFont();
    // The stock font is not ours to delete, so it stays outside the owning handle.
    HFONT face = font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    OpenItem items[std::size(MenuItems)];
    OpenItemData data[std::size(MenuItems)];
    {
        const UniqueScreenDc dc(GetDC(owner));
        const SelectedObject selected(dc.get(), face);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc.get(), &metrics);
        const int average = std::max<int>(1, metrics.tmAveCharWidth);
        int labelWidth = 0;
        int shortcutWidth = 0;
        for (std::size_t i = 0; i < std::size(MenuItems); ++i) {
            // The zeros are filled in below, once the widest label and shortcut are known.
            items[i] = {WideFromUtf8(MenuItems[i].Label), WideFromUtf8(MenuItems[i].Shortcut), face, 0, 0, 0};
            labelWidth = std::max<int>(labelWidth, TextSize(dc.get(), items[i].Label).cx);
            shortcutWidth = std::max<int>(shortcutWidth, TextSize(dc.get(), items[i].Shortcut).cx);
        }
        // With an average of 6, a widest label of 80 and a widest shortcut of 40, the column is 18
        // + 80 + 24 = 122 and the item width 122 + 40 + 12 = 174.
        const int column = LeadingChars * average + labelWidth + ColumnGapChars * average;
        // As tall as a standard menu item of this face.
        const int height = std::max<int>(metrics.tmHeight + metrics.tmExternalLeading + 4, GetSystemMetrics(SM_CYMENU) - 1);
        for (OpenItem& item : items) {
            item.ShortcutColumn = column;
            item.Width = column + shortcutWidth + TrailingChars * average;
            item.Height = height;
        }
    }
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return LogMenuCommand::None;
    const bool enabled[] = {copyEnabled, selectAllEnabled};
    for (std::size_t i = 0; i < std::size(MenuItems); ++i) {
        data[i].Item = &items[i];
        AppendMenuW(menu, MF_OWNERDRAW | (enabled[i] ? 0 : MF_GRAYED), static_cast<UINT_PTR>(MenuItems[i].Command),
                    reinterpret_cast<LPCWSTR>(&data[i]));
    }
    // TPM_RETURNCMD returns the item's identifier instead of sending WM_COMMAND. Closing the menu
    // without a choice returns 0, which is LogMenuCommand::None.
    const auto command =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
    // The popup belongs to no window, so nothing else would free it.
    DestroyMenu(menu);
    return static_cast<LogMenuCommand>(command);
}

bool MeasureLogMenuItem(HWND, MEASUREITEMSTRUCT& measure) {
    if (measure.CtlType != ODT_MENU) return false;
    const OpenItem* item = ItemOf(measure.itemData);
    if (item == nullptr) return false;
    // The menu adds room for a check mark of its own; the item's leading room holds it.
    measure.itemWidth = static_cast<UINT>(std::max(1, item->Width - GetSystemMetrics(SM_CXMENUCHECK)));
    // The height is taken as computed; only the width has the check mark's room deducted, so 174
    // with a mark of 15 is reported as 159.
    measure.itemHeight = static_cast<UINT>(item->Height);
    return true;
}

bool DrawLogMenuItem(const DRAWITEMSTRUCT& draw) {
    if (draw.CtlType != ODT_MENU) return false;
    const OpenItem* item = ItemOf(draw.itemData);
    if (item == nullptr) return false;
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    const bool grayed = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // A grayed item keeps the plain background even when selected.
    FillRect(draw.hDC, &draw.rcItem, GetSysColorBrush(selected && !grayed ? COLOR_HIGHLIGHT : COLOR_MENU));
    const SelectedObject font(draw.hDC, item->Font);
    SetBkMode(draw.hDC, TRANSPARENT);
    SetTextColor(draw.hDC, GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    TEXTMETRICW metrics{};
    // The same font as in ShowLogMenu gives the same average, so the label starts where the column
    // sum assumed: 18 pixels in for an average of 6.
    GetTextMetricsW(draw.hDC, &metrics);
    RECT label = draw.rcItem;
    label.left += LeadingChars * std::max<int>(1, metrics.tmAveCharWidth);
    DrawTextW(draw.hDC, item->Label.c_str(), static_cast<int>(item->Label.size()), &label, TextFormat);
    RECT shortcut = draw.rcItem;
    shortcut.left += item->ShortcutColumn;
    DrawTextW(draw.hDC, item->Shortcut.c_str(), static_cast<int>(item->Shortcut.size()), &shortcut, TextFormat);
    return true;
}

}  // namespace scrivolt::win32
