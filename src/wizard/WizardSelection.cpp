// Setup types, components and tasks: the lists the user changes, how a type
// selects components and a component change selects the custom type, the
// space the selection needs, and the selection read back for the memo and
// the installation.
#include <algorithm>
#include <map>

#include "base/ShouldProcessEntry.h"
#include "base/StringFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "setup/ExpandConst.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardScriptEvents.h"

namespace orvo {

namespace {

bool HeaderOption(TSetupHeaderOption o) { return SetupData.Header.Options.Has(o); }

bool NameInList(const std::string& name, const std::vector<std::string>& list) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, name); });
}

// A type's comma list of type names contains `typeName` (any case).
bool TypeListContains(const std::string& types, const std::string& typeName) {
  // Each piece up to the next comma, or to the end, is trimmed and compared. The <= lets a
  // trailing comma give one last empty piece, and the final round leaves start at size() + 1,
  // which ends the loop. With "full, custom" (12 characters) the comma is at 4, the second piece "
  // custom" trims to "custom", and start then becomes 13.
  size_t start = 0;
  while (start <= types.size()) {
    size_t comma = types.find(',', start);
    if (comma == std::string::npos) comma = types.size();
    if (SameText(Trim(types.substr(start, comma - start)), typeName)) return true;
    start = comma + 1;
  }
  return false;
}

// Constants are expanded while the text is still UTF-8; the conversion to UTF-16 comes last, for
// the controls.
std::wstring Shown(const std::string& utf8WithConstants) { return Utf8ToWide(ExpandConst(utf8WithConstants)); }

bool IsCustom(const TSetupTypeEntry& t) { return t.Options.Has(TSetupTypeOption::CustomSetupType); }

// With several custom types the first in entry order wins. -1 means there is none, the same value
// FillTypesCombo uses for an empty selection.
int FirstCustomTypeIndex() {
  for (size_t i = 0; i < SetupData.TypeEntries.size(); ++i)
    if (IsCustom(SetupData.TypeEntries[i])) return static_cast<int>(i);
  return -1;
}

// Folds a task name into a map key, so that the lookup in UpdateTaskList ignores case. The
// unsigned char parameter matters: std::tolower must not be given a negative value.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// FillTypesCombo stores the address of each type entry as the row's item data, so
// SetupData.TypeEntries must not be reallocated while the combo is in use. Null means that no row
// is selected.
const TSetupTypeEntry* TWizardForm::SelectedSetupType() const {
  const int i = TypesCombo->ItemIndex();
  if (i < 0) return nullptr;
  return reinterpret_cast<const TSetupTypeEntry*>(TypesCombo->ItemData(i));
}

// Names come out in row order, which ComponentsMatchLastType relies on. Each row has an entry
// behind it, so there is no null test as in the task lists. With `indent`, a component at level 2
// gets six spaces in front.
std::vector<std::string> TWizardForm::ListSelectedComponents(bool descriptions, bool indent) const {
  std::vector<std::string> out;
  for (int i = 0; i < ComponentsList->ItemCount(); ++i) {
    if (!ComponentsList->Checked(i)) continue;
    const auto* c = static_cast<const TSetupComponentEntry*>(ComponentsList->ItemObject(i));
    std::string line = descriptions ? ExpandConst(c->Description) : c->Name;
    if (indent) line = std::string(3 * c->Level, ' ') + line;
    out.push_back(line);
  }
  return out;
}

// Plain names without indentation, in the list form that ShouldProcessEntry takes for file and
// task conditions.
TSimpleStringList TWizardForm::SelectedComponentsList() const {
  TSimpleStringList list;
  for (const std::string& s : ListSelectedComponents(false, false)) list.Add(s);
  return list;
}

// Rows are added one for one with SetupData.TypeEntries, so a row index is also an entry index.
// Code that passes FirstCustomTypeIndex to the combo depends on that.
void TWizardForm::FillTypesCombo() {
  TypesCombo->ClearItems();
  int select = SetupData.TypeEntries.empty() ? -1 : 0;
  // "/Type=" names the type to start with; else the earlier installation's.
  const std::string wanted = !InitSwitches.Type.empty() ? InitSwitches.Type : prev_.SetupType;
  typeMatched_ = false;
  for (size_t i = 0; i < SetupData.TypeEntries.size(); ++i) {
    const TSetupTypeEntry& t = SetupData.TypeEntries[i];
    TypesCombo->AddItem(Shown(t.Description), reinterpret_cast<LPARAM>(&t));
    // The first matching name wins. An unknown name leaves typeMatched_ false and the first type
    // selected, and InitialComponentSelection then falls back to that type's components.
    if (!typeMatched_ && !wanted.empty() && SameText(t.Name, wanted)) {
      select = static_cast<int>(i);
      typeMatched_ = true;
    }
  }
  TypesCombo->SetItemIndex(select);
}

// Rows start unchecked; InitialComponentSelection sets them afterwards. A Fixed component's row is
// disabled for the user, but SelectComponentsFromType still changes it.
void TWizardForm::FillComponentsList() {
  ComponentsList->Clear();
  ComponentsList->SetFlat(HeaderOption(TSetupHeaderOption::FlatComponentsList));
  for (const TSetupComponentEntry& c : SetupData.ComponentEntries) {
    const bool enabled = !c.Options.Has(TSetupComponentOption::Fixed);
    void* object = const_cast<TSetupComponentEntry*>(&c);
    if (c.Options.Has(TSetupComponentOption::Exclusive))
      ComponentsList->AddRadioButton(Shown(c.Description), L"", c.Level, false, enabled, object);
    else
      ComponentsList->AddCheckBox(Shown(c.Description), L"", c.Level, false, enabled, c.Used,
                                  !c.Options.Has(TSetupComponentOption::DontInheritCheck), object);
  }
}

// For an ordinary type every row is set, checked if its Types list names the type and unchecked if
// not. For a custom type only the Fixed rows are set and the others keep their state, so the
// custom choice starts from whatever was checked before.
void TWizardForm::SelectComponentsFromType(const std::string& typeName, bool isCustom) {
  for (int i = 0; i < ComponentsList->ItemCount(); ++i) {
    const auto* c = static_cast<const TSetupComponentEntry*>(ComponentsList->ItemObject(i));
    if (!isCustom || c->Options.Has(TSetupComponentOption::Fixed))
      ComponentsList->SetChecked(i, TypeListContains(c->Types, typeName));
  }
}

// A name in both lists ends up checked, since `check` is tested first. A component in neither list
// keeps its state, so one the earlier installation did not know stays as the type set it.
void TWizardForm::SelectComponentsByNames(const std::vector<std::string>& check,
                                          const std::vector<std::string>& uncheck) {
  for (int i = 0; i < ComponentsList->ItemCount(); ++i) {
    const auto* c = static_cast<const TSetupComponentEntry*>(ComponentsList->ItemObject(i));
    if (NameInList(c->Name, check)) ComponentsList->SetChecked(i, true);
    else if (NameInList(c->Name, uncheck)) ComponentsList->SetChecked(i, false);
  }
}

// Settles the starting selection by precedence: component names from InitSwitches, then the first
// type if the wanted one was not found, then the matched type. Both lists must be filled first,
// because it reads typeMatched_ and the combo's row and changes the component rows.
void TWizardForm::InitialComponentSelection() {
  const auto& types = SetupData.TypeEntries;
  const TSetupTypeEntry* chosen = SelectedSetupType();
  if (!InitSwitches.Components.empty()) {
    // The names are matched as given; nothing from outside is expanded.
    for (int i = 0; i < ComponentsList->ItemCount(); ++i) {
      const auto* c = static_cast<const TSetupComponentEntry*>(ComponentsList->ItemObject(i));
      if (NameInList(c->Name, InitSwitches.Components)) ComponentsList->SetChecked(i, true);
    }
    // Components named one by one belong to no particular type, so the combo shows the custom one.
    if (HasCustomType) TypesCombo->SetItemIndex(FirstCustomTypeIndex());
  } else if (!typeMatched_) {
    // The combo stands on row 0 here, so that type's components are used. Passing false sets every
    // row, even if the first type is itself custom.
    if (!types.empty()) SelectComponentsFromType(types[0].Name, false);
  } else if (chosen && IsCustom(*chosen)) {
    // A custom type would set only the Fixed rows, so the first type supplies the base that the
    // remembered names then change. types[0] exists, because `chosen` points into the same vector.
    SelectComponentsFromType(types[0].Name, false);
    // Only the earlier installation's own choice brings its component names.
    if (InitSwitches.Type.empty()) SelectComponentsByNames(prev_.SelectedComponents, prev_.DeselectedComponents);
  } else if (chosen) {
    SelectComponentsFromType(chosen->Name, IsCustom(*chosen));
  }
  // The total is counted from the checked rows, so it must wait until the branches above have
  // settled them.
  UpdateComponentSizes();
  // Read again, since the InitSwitches.Components branch may have moved the combo after `chosen`
  // was taken.
  const TSetupTypeEntry* now = SelectedSetupType();
  const bool listShown =
      HasCustomType && ((now && IsCustom(*now)) || HeaderOption(TSetupHeaderOption::AlwaysShowComponentsList));
  ComponentsList->SetVisible(listShown);
  ComponentsDiskSpaceLabel->SetVisible(listShown);
  if (HasCustomType) RememberTypeChoice();
}

// Stores the combo row together with the components checked at that moment. Call it after the
// type's components have been set; otherwise ComponentsListClickCheck would compare later clicks
// with the wrong selection.
void TWizardForm::RememberTypeChoice() {
  lastTypeIndex_ = TypesCombo->ItemIndex();
  componentsAtTypeChoice_ = ListSelectedComponents(false, false);
}

// Both vectors are in row order, so plain equality means the same components are checked, whatever
// order they were clicked in.
bool TWizardForm::ComponentsMatchLastType() const {
  return ListSelectedComponents(false, false) == componentsAtTypeChoice_;
}

// Adds the header's extra space, the size of each file whose component condition holds, and the
// extra space of each checked component. A file without a component condition always counts.
void TWizardForm::UpdateComponentSizes() {
  const TSimpleStringList components = SelectedComponentsList();
  int64_t total = SetupData.Header.ExtraDiskSpaceRequired;
  for (const TSetupFileEntry& f : SetupData.FileEntries) {
    // Only the component condition counts here (tasks are chosen later).
    if (!f.Components.empty() &&
        !ShouldProcessEntry(SetupEntryConditions(), &components, nullptr, {f.Components, "", "", ""}))
      continue;
    // A negative LocationEntry means the size comes from ExternalSize. An index past the end of
    // FileLocationEntries adds nothing, and two files that share one location are both added.
    if (f.LocationEntry < 0) total += f.ExternalSize;
    else if (f.LocationEntry < static_cast<int>(SetupData.FileLocationEntries.size()))
      total += SetupData.FileLocationEntries[f.LocationEntry].DataSize;
  }
  for (int i = 0; i < ComponentsList->ItemCount(); ++i)
    if (ComponentsList->Checked(i))
      total += static_cast<const TSetupComponentEntry*>(ComponentsList->ItemObject(i))->ExtraDiskSpaceRequired;
  componentsSpace_ = total;
  ComponentsDiskSpaceLabel->SetCaption(ExpandedMessage(msgComponentsDiskSpaceLabel, total));
}

// The order matters: the components are set first, because both the remembered choice and the
// sizes are read from the checked rows.
void TWizardForm::TypesComboChange() {
  const TSetupTypeEntry* t = SelectedSetupType();
  if (!t) return;
  SelectComponentsFromType(t->Name, IsCustom(*t));
  if (HasCustomType) {
    RememberTypeChoice();
    if (!HeaderOption(TSetupHeaderOption::AlwaysShowComponentsList)) {
      ComponentsList->SetVisible(IsCustom(*t));
      ComponentsDiskSpaceLabel->SetVisible(IsCustom(*t));
    }
  }
  UpdateComponentSizes();
  // Tasks can depend on components, so the task rows may no longer fit. The flag stays set until
  // UpdateTaskList has rebuilt them.
  tasksOutdated_ = true;
}

// Keeps the type in step with single clicks. If the user picks the type in row 0 and clears one
// component, the combo moves to the custom type; checking that component again restores the
// remembered names, and the combo returns to row 0.
void TWizardForm::ComponentsListClickCheck() {
  if (HasCustomType) {
    if (ComponentsMatchLastType()) {
      TypesCombo->SetItemIndex(lastTypeIndex_);
    } else {
      const int custom = FirstCustomTypeIndex();
      TypesCombo->SetItemIndex(custom);
      // Passing true touches only the Fixed rows, so the user's click survives. The remembered
      // choice is not renewed here, which is what lets a later click lead back to the earlier
      // type.
      if (custom >= 0) SelectComponentsFromType(SetupData.TypeEntries[custom].Name, true);
    }
  }
  UpdateComponentSizes();
  tasksOutdated_ = true;
}

// ---- tasks

bool TWizardForm::TaskApplies(const TSetupTaskEntry& task, const TSimpleStringList& components) const {
  // Only the task's components and languages are filled in; the empty places put no condition on
  // the row.
  return ShouldProcessEntry(SetupEntryConditions(), &components, nullptr, {task.Components, "", task.Languages, ""});
}

// Radio buttons need at least two tasks to choose between. If a group has two exclusive tasks and
// one loses its component, the count falls from 2 to 1 and the other becomes a check box, which
// the user can clear. `group` must be the expanded text, as that is what it is compared with.
bool TWizardForm::IsExclusiveGroup(const std::string& group, const TSimpleStringList& components) const {
  int count = 0;
  for (const TSetupTaskEntry& t : SetupData.TaskEntries)
    if (t.Options.Has(TSetupTaskOption::Exclusive) && ExpandConst(t.GroupDescription) == group &&
        TaskApplies(t, components))
      ++count;
  return count >= 2;
}

// Both lists get the same rows: group headings, then the tasks, radio buttons
// where a group is exclusive. The model list keeps the edition's initial
// states (all checked when IsFirstInstall says so); the visible one starts
// with each task's own initial state and is the one that counts.
void TWizardForm::BuildTaskLists() {
  TasksList->Clear();
  TasksListUTF->Clear();
  const bool firstInstall = WizardScript::IsFirstInstall();
  const TSimpleStringList components = SelectedComponentsList();
  std::string group;
  // Leading tasks without a group never differ from the empty start value, so their exclusiveness
  // has to be worked out before the loop.
  bool exclusive = IsExclusiveGroup(group, components);
  for (const TSetupTaskEntry& t : SetupData.TaskEntries) {
    if (!TaskApplies(t, components)) continue;
    const std::string g = ExpandConst(t.GroupDescription);
    const std::wstring description = Shown(t.Description);
    // A heading starts whenever the group text differs from the previous row's, so tasks of one
    // group must be adjacent to share a single heading.
    if (g != group) {
      group = g;
      if (!group.empty()) {
        // Heading rows carry a null object, by which the loops over tasks recognise and skip them.
        TasksList->AddGroup(Utf8ToWide(group), L"", 0, nullptr);
        TasksListUTF->AddGroup(Utf8ToWide(group), L"", 0, nullptr);
      }
      exclusive = IsExclusiveGroup(group, components);
    }
    const bool unchecked = t.Options.Has(TSetupTaskOption::Unchecked);
    void* object = const_cast<TSetupTaskEntry*>(&t);
    if (exclusive && t.Options.Has(TSetupTaskOption::Exclusive)) {
      TasksList->AddRadioButton(description, L"", t.Level, !unchecked, true, object);
      TasksListUTF->AddRadioButton(description, L"", t.Level, !unchecked, true, object);
    } else {
      const bool follows = !t.Options.Has(TSetupTaskOption::DontInheritCheck);
      TasksList->AddCheckBox(description, L"", t.Level, !unchecked || firstInstall, true, t.Used, follows, object);
      TasksListUTF->AddCheckBox(description, L"", t.Level, !unchecked, true, t.Used, follows, object);
    }
  }
}

void TWizardForm::SelectTasksByNames(const std::vector<std::string>& check, const std::vector<std::string>& uncheck) {
  for (TNewCheckListBox* list : {TasksList, TasksListUTF})
    for (int i = 0; i < list->ItemCount(); ++i) {
      const auto* t = static_cast<const TSetupTaskEntry*>(list->ItemObject(i));
      if (!t) continue;
      // `check` wins over `uncheck`. A CheckedOnce task found in `check` is cleared instead, so a
      // task selected in the earlier installation does not come up selected again.
      if (NameInList(t->Name, check)) list->SetChecked(i, !t->Options.Has(TSetupTaskOption::CheckedOnce));
      else if (NameInList(t->Name, uncheck)) list->SetChecked(i, false);
    }
}

void TWizardForm::UpdateTaskList() {
  // A rebuild (the components changed) keeps every choice the user made, by
  // task name: rows move when tasks appear or go.
  std::map<std::string, bool> kept;
  // Taken before tasksBuilt_ is set below. The first build applies the switches or the earlier
  // installation's tasks; later builds restore what the user had.
  const bool rebuild = tasksBuilt_;
  if (rebuild)
    for (int i = 0; i < TasksListUTF->ItemCount(); ++i)
      if (const auto* t = static_cast<const TSetupTaskEntry*>(TasksListUTF->ItemObject(i)))
        kept[Lower(t->Name)] = TasksListUTF->Checked(i);
  // Clears both lists, so `kept` must be complete before this call.
  BuildTaskLists();
  if (!rebuild) {
    if (InitSwitches.TasksGiven) {
      // Every task not named is cleared, even one that starts checked. With tasks a, b and c and
      // only b named, `others` holds a and c. If TasksGiven is set with no names, all of them are
      // cleared.
      std::vector<std::string> others;
      for (const auto& t : SetupData.TaskEntries)
        if (!NameInList(t.Name, InitSwitches.Tasks)) others.push_back(t.Name);
      SelectTasksByNames(InitSwitches.Tasks, others);
      // The exact list named, the edition's "checked once" rule aside.
      for (TNewCheckListBox* list : {TasksList, TasksListUTF})
        for (int i = 0; i < list->ItemCount(); ++i)
          if (const auto* t = static_cast<const TSetupTaskEntry*>(list->ItemObject(i)))
            if (NameInList(t->Name, InitSwitches.Tasks)) list->SetChecked(i, true);
    } else {
      SelectTasksByNames(prev_.SelectedTasks, prev_.DeselectedTasks);
    }
  } else {
    for (TNewCheckListBox* list : {TasksList, TasksListUTF})
      for (int i = 0; i < list->ItemCount(); ++i) {
        const auto* t = static_cast<const TSetupTaskEntry*>(list->ItemObject(i));
        if (!t) continue;
        auto it = kept.find(Lower(t->Name));
        // A task that had no row before keeps the initial state BuildTaskLists gave it.
        if (it == kept.end()) continue;
        // A radio button is set by checking the chosen one.
        if (list->Items().Item(i).Kind == TCheckItemKind::ikRadioButton) {
          if (it->second) list->SetChecked(i, true);
        } else {
          list->SetChecked(i, it->second);
        }
      }
  }
  tasksBuilt_ = true;
  tasksOutdated_ = false;
  // The launch rule reads the model list, so the visible states must be copied into it first.
  CopyVisibleTaskStates();
  ApplyLaunchTaskRule();
  TFont f = Font();
  f.SetSize(7);
  f.SetColor(clGrayText);
  DiskSpaceLabel->SetParentFont(false);
  DiskSpaceLabel->SetFont(&f);
}

void TWizardForm::RefreshTaskTexts() {
  // A language change renews the texts: the rows are built again in the new
  // language, each keeping its state by task name.
  if (tasksBuilt_) UpdateTaskList();
}

void TWizardForm::CopyVisibleTaskStates() {
  // Matched by task: the rows of the two lists need not line up.
  for (int v = 0; v < TasksListUTF->ItemCount(); ++v) {
    // Rows of both lists hold the address of the same task entry, so equal pointers mean the same
    // task. A task has one row in each list, so the search can stop at the first hit.
    void* task = TasksListUTF->ItemObject(v);
    if (!task) continue;
    for (int m = 0; m < TasksList->ItemCount(); ++m)
      if (TasksList->ItemObject(m) == task) {
        if (TasksList->Checked(m) != TasksListUTF->Checked(v)) TasksList->SetChecked(m, TasksListUTF->Checked(v));
        break;
      }
  }
}

// Passes the state of one task, found by its exact name, to the first row of RunList. If that task
// has no row, or RunList is empty, nothing changes.
void TWizardForm::ApplyLaunchTaskRule() {
  for (int i = 0; i < TasksList->ItemCount(); ++i) {
    const auto* t = static_cast<const TSetupTaskEntry*>(TasksList->ItemObject(i));
    if (t && t->Name == "launchVexil" && RunList->ItemCount() > 0) RunList->SetChecked(0, TasksList->Checked(i));
  }
}

void TWizardForm::TasksListUTFClickCheck() {
  CopyVisibleTaskStates();
  ApplyLaunchTaskRule();
}

// The result is read from the model list, so the visible states are copied over first; this is why
// the method is not const.
std::vector<std::string> TWizardForm::ListSelectedTasks(bool descriptions, bool groupLines, bool indent) {
  CopyVisibleTaskStates();
  std::vector<std::string> out;
  std::string lastGroup;
  for (int i = 0; i < TasksList->ItemCount(); ++i) {
    const auto* t = static_cast<const TSetupTaskEntry*>(TasksList->ItemObject(i));
    if (!t || !TasksList->Checked(i)) continue;
    int level = t->Level;
    if (groupLines) {
      // A heading is written just before the first checked task of its group. Unchecked tasks are
      // skipped earlier, so a group with nothing checked gets no heading.
      const std::string g = RemoveAccelChar(ExpandConst(t->GroupDescription));
      if (g != lastGroup && !g.empty()) out.push_back(indent ? g : g);
      lastGroup = g;
      // Tasks move one level in under a heading: with `indent`, a level 0 task gets three spaces
      // below a heading and none without one.
      if (!g.empty()) ++level;
    }
    std::string line = descriptions ? RemoveAccelChar(ExpandConst(t->Description)) : t->Name;
    if (indent) line = std::string(3 * level, ' ') + line;
    out.push_back(line);
  }
  return out;
}

TSimpleStringList TWizardForm::SelectedTasksList() {
  TSimpleStringList list;
  for (const std::string& s : ListSelectedTasks(false, false, false)) list.Add(s);
  return list;
}

}  // namespace orvo
