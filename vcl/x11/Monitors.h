// The monitor the window is centred on, chosen from RandR's list of the screen's monitors.
#pragma once

#include <xcb/randr.h>

#include "vcl/Types.h"

namespace vcl::x11 {

// The primary monitor wherever it stands in the list; the first where none is primary; the
// whole screen where the list is empty or the chosen monitor has no size.
inline Rect PrimaryMonitorOf(const xcb_randr_get_monitors_reply_t& monitors, const Rect& screen) {
    const xcb_randr_monitor_info_t* chosen = nullptr;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(&monitors); it.rem;
         xcb_randr_monitor_info_next(&it))
        if (!chosen || it.data->primary) chosen = it.data;
    if (!chosen || chosen->width == 0 || chosen->height == 0) return screen;
    return {chosen->x, chosen->y, chosen->width, chosen->height};
}

}  // namespace vcl::x11
