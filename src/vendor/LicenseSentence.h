// The license page's mode and its acceptance sentence.
//
// The mode comes from the program's parameters each time it is asked for:
// the first parameter whose lower-cased text begins with "/upgrade" selects
// an update run, a hotfix (1) unless that parameter contains "=2" (update, 2);
// without one the run is a fresh install (0).
//
// The acceptance sentence carries "%s1" where the agreement link goes and
// "%s2" where the privacy link goes. Without both markers, or with "%s2"
// before "%s1", there is nothing to put links into: the whole sentence is the
// first piece and the links stay away.
#pragma once
#include <string>
#include <vector>

namespace orvo {

enum TLicenseMode : int { lmFresh = 0, lmHotfix = 1, lmUpdate = 2 };

// `params` as the session holds them: the program's own name first.
TLicenseMode LicenseModeFromParams(const std::vector<std::string>& params);

struct TAcceptanceSentence {
  std::wstring Before;   // up to "%s1" (or the whole sentence)
  std::wstring Between;  // between "%s1" and "%s2"
  std::wstring After;    // after "%s2"
  bool HasLinks = false; // both markers, in order
};

TAcceptanceSentence SplitAcceptanceSentence(const std::wstring& sentence);

}  // namespace orvo
