#pragma once
// The application's standard error box. Every command that ends with an error
// reports it here and the program goes on; tests install a handler instead of
// the modal box so that nothing blocks.
#include <functional>
#include <string>

class QWidget;

using TErrorHandler = std::function<void(const std::string& message)>;

// Shows the message in a modal error box over the active window.
void ShowError(const std::string& message);
// Replaces the box; an empty handler restores it. Returns the previous one.
TErrorHandler SetErrorHandler(TErrorHandler handler);
