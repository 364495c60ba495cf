#pragma once

// The programme guide's geometry, shared by the live TV screen's logic and
// every view that draws a guide (through AppTheme).
namespace velmora::guide {

inline constexpr int kWindowMinutes = 120;
inline constexpr int kChannelColumn = 300;
inline constexpr int kRowHeight = 56;

// The TV guide page: six hours from the current whole hour, a ruler label a
// half hour.
inline constexpr int kPageHalfHours = 12;
inline constexpr int kPageHalfHourWidth = 160;
inline constexpr int kPageWindowMinutes = kPageHalfHours * 30;

} // namespace velmora::guide
