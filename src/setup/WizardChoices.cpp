/*
 * Holds the one shared pointer to the wizard's choices, initially null.
 */
#include "setup/WizardChoices.h"

namespace orvo {

TWizardChoices* WizardChoices = nullptr;

}  // namespace orvo
