// Ownership of UI objects: a component frees the components it owns, in
// reverse order of creation, when it is freed itself; others may ask to be
// told when it goes (a label's focus control, a form's active control).
#pragma once
#include <string>
#include <vector>

#include "win/PropertyTable.h"

namespace orvo {

class TComponent;
// Called at the start of every component's destruction (the script runtime
// marks its references to the component freed).
using TComponentFreedHook = void (*)(TComponent*);
void SetComponentFreedHook(TComponentFreedHook hook);

class TComponent : public TObject {
  ORVO_CLASS_INFO
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::wstring& Name() const { return name_; }
  virtual void SetName(const std::wstring& n) { name_ = n; }
  int Tag() const { return tag_; }
  void SetTag(int t) { tag_ = t; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(i); }
  // Searches the owned components by name, ignoring case.
  TComponent* FindComponent(const std::wstring& name) const;

  // `watcher` gets Notification(this) when this component is freed.
  void FreeNotification(TComponent* watcher);
  void RemoveFreeNotification(TComponent* watcher);

protected:
  virtual void Notification(TComponent* going) {}
  bool Destroying() const { return destroying_; }

private:
  TComponent* owner_;
  std::wstring name_;
  int tag_ = 0;
  bool destroying_ = false;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> watchers_;
};

}  // namespace orvo
