#pragma once

#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "FlightData/Profile/RGB8Color.hpp"

#include <functional>

struct ComboList;
class DataField;

using ItemHelpCallback = std::function<const char *(unsigned index)>;

/**
 * A modal list in which the user picks one row.  Returns the row for
 * "Select" (or a tap), −2/−3/−4 for the extra buttons, −1 otherwise;
 * @p out_cursor (if given) always receives the cursor.  With no rows and
 * an @p extra_button_1, the list shows one row "Press here to download"
 * that acts like that button.
 */
int
ListPicker(const char *caption, unsigned num_items, unsigned initial_value,
           unsigned item_height, ListItemRenderer &item_renderer,
           bool update = false, const char *help_text = nullptr,
           ItemHelpCallback item_help = {},
           const char *extra_button_1 = nullptr,
           const char *extra_button_2 = nullptr,
           unsigned *out_cursor = nullptr,
           const char *extra_button_3 = nullptr);

/** ListPicker() over a combo list; item help from the items when asked. */
int
ComboPicker(const char *caption, const ComboList &list,
            const char *help_text = nullptr, bool enable_item_help = false,
            const char *extra_button_1 = nullptr,
            const char *extra_button_2 = nullptr);

/**
 * Edits @p df through its combo list, rebuilding it around the paging
 * entries; true when a value was chosen and set.
 */
bool
ComboPickerForDataField(const char *caption, DataField &df,
                        const char *help_text,
                        const char *extra_button_1 = nullptr,
                        bool *extra_pressed = nullptr);

/** The 18 colours the colour picker offers. */
extern const RGB8Color COLOR_LIST_TABLE[18];

/** The row the colour picker starts on: the last match, else red (0). */
[[gnu::pure]] unsigned
FindColorListIndex(RGB8Color color) noexcept;

/** Picks one of the 18 colours; true when one was chosen (stored). */
bool
ShowColorListDialog(RGB8Color &color);
