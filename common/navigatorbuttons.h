#pragma once

#include <functional>

class QToolButton;
class QWidget;

// The nine record buttons of a data window (first, prior, next, last, insert, delete, edit, post,
// cancel) in one row, with the theme's icons and the given hints (UTF-8); a click reports its index.
inline constexpr int kNavigatorButtons = 9;
QWidget* makeNavigatorButtons(QWidget* parent, const char* const (&hints)[kNavigatorButtons],
                              QToolButton* (&buttons)[kNavigatorButtons],
                              const std::function<void(int index)>& clicked);
