// The application's exception display: exceptions that escape an event handler
// while messages are processed (the language dialog's modal loop, the wizard's
// buttons) and failing Check, BeforeInstall and AfterInstall calls end here.
#pragma once
#include <exception>

namespace orvo {

// Makes ShowAppException the application object's exception hook. Setup mode
// does this right after it empties the application title, before initialization.
void InstallAppExceptionHandler();

// Logs "Exception message:" and shows the exception's text (its message with a
// period added, or the class name of a foreign object) in an error box whose
// caption is the current application title; suppression answers it with OK.
// The silent abort shows nothing.
void ShowAppException(std::exception_ptr e);

}  // namespace orvo
