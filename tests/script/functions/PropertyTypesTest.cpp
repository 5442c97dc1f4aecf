// The declared classes against the UI layer's property tables: every
// published (not indexed) property a script can name exists in the class's
// table with the same Pascal type and the same read and write access. Indexed
// properties and methods are members the engine registers itself.
#include <gtest/gtest.h>

#include <set>

#include "script/ScriptFunctions.h"  // first: it undoes windows.h's "pascal"
#include "scriptapi/ScriptDeclarations.h"
#include "win/Component.h"
#include "win/Control.h"
#include "win/Form.h"
#include "win/Graphics.h"
#include "win/StdControls.h"
#include "wizard/BitmapImage.h"
#include "wizard/FolderTreeView.h"
#include "wizard/NewCheckListBox.h"
#include "wizard/NewNotebook.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/PasswordEdit.h"
#include "wizard/RichEditViewer.h"
#include "wizard/SetupForm.h"
#include "wizard/UIStateForm.h"

using namespace orvo;

namespace {

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

TEST(PropertyTypes, DeclaredPropertiesMatchTheUiTables) {
  // The tables register themselves when first asked for.
  for (auto cls : {&TFont::StaticClass, &TComponent::StaticClass, &TControl::StaticClass, &TForm::StaticClass,
                   &TButton::StaticClass, &TLabel::StaticClass, &TEdit::StaticClass, &TMemo::StaticClass,
                   &TCheckBox::StaticClass, &TRadioButton::StaticClass, &TComboBox::StaticClass,
                   &TListBox::StaticClass, &TPanel::StaticClass, &TBevel::StaticClass, &TImage::StaticClass,
                   &TShape::StaticClass, &TTimer::StaticClass, &TNewStaticText::StaticClass,
                   &TNewCheckListBox::StaticClass, &TNewProgressBar::StaticClass, &TRichEditViewer::StaticClass,
                   &TPasswordEdit::StaticClass, &TCustomFolderTreeView::StaticClass, &TFolderTreeView::StaticClass,
                   &TStartMenuFolderTreeView::StaticClass, &TBitmapImage::StaticClass,
                   &TNewNotebookPage::StaticClass, &TNewNotebook::StaticClass, &TUIStateForm::StaticClass,
                   &TSetupForm::StaticClass})
    cls();
  // Members the engine registers itself although they are not indexed: their
  // values are not objects of the property tables.
  const std::set<std::string> engineMembers = {"TBitmapImage.Bitmap"};
  int checked = 0;
  std::vector<std::string> absent;
  for (const pascal::TClassDecl& decl : scriptapi::ScriptClassDeclarations()) {
    const TClassInfo* ci = TClassInfo::FindClass(decl.name);
    if (!ci) {
      absent.push_back(decl.name);
      continue;
    }
    if (!decl.parent.empty() && decl.parent != "TPersistent") {
      ASSERT_NE(nullptr, ci->Parent()) << decl.name;
      EXPECT_TRUE(SameText(decl.parent, ci->Parent()->Name())) << decl.name << ": parent " << ci->Parent()->Name();
    }
    for (const pascal::TPropertyDecl& p : decl.properties) {
      if (!p.indexTypes.empty() || engineMembers.count(decl.name + "." + p.name)) continue;
      const TPropInfo* info = ci->FindProperty(p.name);
      if (!info) {
        ADD_FAILURE() << decl.name << "." << p.name << " is not in the property table";
        continue;
      }
      EXPECT_TRUE(SameText(p.type, info->PascalType()))
          << decl.name << "." << p.name << ": declared " << p.type << ", table " << info->PascalType();
      EXPECT_EQ(p.canRead, static_cast<bool>(info->Get)) << decl.name << "." << p.name << " read access";
      EXPECT_EQ(p.canWrite, static_cast<bool>(info->Set)) << decl.name << "." << p.name << " write access";
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  std::string list;
  for (const auto& n : absent) list += " " + n;
  std::printf("classes without a property table yet:%s\n", list.c_str());
}

}  // namespace
