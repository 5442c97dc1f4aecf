/*
 * Keeps strings in an array whose size is the capacity, while count_ marks how much of it is in
 * use.
 */
#include "base/SimpleStringList.h"

namespace orvo {

void TSimpleStringList::Grow() {
  int cap = Capacity();
  // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: above 64 it grows by a quarter.
  int delta = cap < 9 ? 4 : cap <= 64 ? 16 : cap / 4;
  items_.resize(static_cast<size_t>(cap + delta));
}

void TSimpleStringList::Add(const std::string& s) {
  if (count_ == Capacity()) Grow();
  items_[static_cast<size_t>(count_++)] = s;
}

void TSimpleStringList::AddIfDoesntExist(const std::string& s) {
  if (IndexOf(s) < 0) Add(s);
}

int TSimpleStringList::IndexOf(const std::string& s) const {
  for (int i = 0; i < count_; ++i)
    if (items_[static_cast<size_t>(i)] == s) return i;
  return -1;
}

const std::string& TSimpleStringList::operator[](int index) const {
  if (index < 0 || index >= count_) throw std::out_of_range("TSimpleStringList index out of range");
  return items_[static_cast<size_t>(index)];
}

void TSimpleStringList::Clear() {
  std::vector<std::string>().swap(items_);
  count_ = 0;
}

}  // namespace orvo
