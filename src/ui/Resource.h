// The program's resource identifiers.
#pragma once

#include "AfxTypes.h"

namespace tavo::ui {

constexpr framework::UINT IDD_ABOUTBOX = 100;
constexpr framework::UINT IDS_ABOUTBOX = 101;
constexpr framework::UINT IDD_TAVORELIXTESTER_DIALOG = 102;
constexpr framework::UINT IDR_MAINFRAME = 128;

// The system-menu command of the About item; below 0xF000, the system's own.
constexpr framework::UINT IDM_ABOUTBOX = 0x0010;

}  // namespace tavo::ui
