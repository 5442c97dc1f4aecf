// A growable list of byte strings with the engine's growth steps, used for the
// wizard's selections and the installer's bookkeeping lists.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo {

class TSimpleStringList {
public:
  void Add(const std::string& s);
  // Adds `s` only when no equal string is present.
  void AddIfDoesntExist(const std::string& s);
  // Index of the first string equal to `s` (exact, case-sensitive), -1 when none.
  int IndexOf(const std::string& s) const;
  // Raises std::out_of_range outside 0 .. Count()-1.
  const std::string& operator[](int index) const;
  int Count() const { return count_; }
  int Capacity() const { return static_cast<int>(items_.size()); }
  // Releases the strings and the whole array.
  void Clear();

private:
  void Grow();
  std::vector<std::string> items_;  // size() is the capacity; slots past count_ are empty
  int count_ = 0;
};

}  // namespace orvo
