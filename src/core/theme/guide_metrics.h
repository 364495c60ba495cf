#pragma once

// The programme guide's geometry, shared by the live TV screen's logic and
// every view that draws a guide (through AppTheme).
namespace velmora::guide {

inline constexpr int kWindowMinutes = 120;
inline constexpr int kChannelColumn = 300;
inline constexpr int kRowHeight = 56;

} // namespace velmora::guide
