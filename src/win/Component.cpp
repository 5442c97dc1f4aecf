/*
 * Keeps the tree of owned components and the notices they send when freed. The constructor enters
 * an object in its owner's list; the destructor runs the hook, tells the watchers, deletes what it
 * still owns from the back and then leaves the owner's list. A watch is entered on both sides, so
 * whichever end goes first is taken out of the other's list.
 */
#include "win/Component.h"

#include <algorithm>
#include <cwctype>

namespace orvo {

const TClassInfo& TComponent::StaticClass() {
  static const TClassInfo info("TComponent", &TObject::StaticClass(), [](TClassInfo& c) {
    c.Prop<TComponent>("Name", &TComponent::Name, &TComponent::SetName);
    c.Prop<TComponent>("Tag", &TComponent::Tag, &TComponent::SetTag);
    c.ReadOnly<TComponent>("Owner", &TComponent::Owner);
    c.ReadOnly<TComponent>("ComponentCount", &TComponent::ComponentCount);
  });
  return info;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

namespace {
TComponentFreedHook gFreedHook = nullptr;
}  // namespace

void SetComponentFreedHook(TComponentFreedHook hook) { gFreedHook = hook; }

TComponent::~TComponent() {
  if (gFreedHook) gFreedHook(this);
  destroying_ = true;
  // The loop walks a copy, since a Notification override may change watchers_.
  for (TComponent* w : std::vector<TComponent*>(watchers_)) {
    w->RemoveFreeNotification(this);
    w->Notification(this);
  }
  while (!components_.empty()) delete components_.back();  // each one unlinks itself
  if (owner_) {
    auto& v = owner_->components_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

TComponent* TComponent::FindComponent(const std::wstring& name) const {
  for (TComponent* c : components_) {
    const std::wstring& n = c->Name();
    // Sizes are compared first because std::equal reads as many characters of name as n has.
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](wchar_t a, wchar_t b) { return towlower(a) == towlower(b); }))
      return c;
  }
  return nullptr;
}

void TComponent::FreeNotification(TComponent* watcher) {
  if (watcher && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end()) {
    watchers_.push_back(watcher);
    watcher->watchers_.push_back(this);  // both sides learn of the other's end
  }
}

void TComponent::RemoveFreeNotification(TComponent* watcher) {
  watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
}

}  // namespace orvo
