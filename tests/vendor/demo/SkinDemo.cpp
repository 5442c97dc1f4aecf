// Shows a test form with the skinned title and background, for people to look
// at in screenshots. Usage:
//   orvo-skindemo [--lang en|de] [--wizard] [--software]
// --wizard: the wizard's size with a long page title (wrapped, shortened);
// --software: drawn without the system's AlphaBlend (no small icons then).
#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <string>
#include <vector>

#include "vendor/MsImg.h"
#include "vendor/SkinPixels.h"
#include "vendor/VxBackground.h"
#include "win/Application.h"
#include "win/StdControls.h"
#include "wizard/BitmapImage.h"
#include "wizard/SetupForm.h"

using namespace orvo;

namespace {

// A round picture with soft edges in `rgb`, `size` pixels wide.
HBITMAP RoundIcon(int size, uint32_t rgb) {
  TDibSection32 d(size, size);
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dist = std::hypot(x + 0.5 - r, y + 0.5 - r);
      const double cover = std::fmin(1.0, std::fmax(0.0, r - dist));
      const double shade = 1.0 - 0.35 * (y / double(size));
      d.Pixel(x, y) = MakePixel(unsigned(((rgb >> 16) & 255) * shade), unsigned(((rgb >> 8) & 255) * shade),
                                unsigned((rgb & 255) * shade), unsigned(std::lround(cover * 255)));
    }
  return d.Release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args(argv + 1, argv + argc);
  LocalFree(argv);
  auto has = [&](const wchar_t* s) {
    for (auto& a : args)
      if (a == s) return true;
    return false;
  };
  bool german = false;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == L"--lang") german = args[i + 1] == L"de";
  const bool wizard = has(L"--wizard"), software = has(L"--software");

  TApplication& app = TApplication::Instance();
  app.Initialize();
  app.SetTitle(L"Vexil Setup");
  {
    TSetupForm form(nullptr);
    form.SetName(L"SkinDemoForm");
    form.SetCaption(german ? L"Vexil Setup - Lizenz" : L"Vexil Setup - License");
    const int w = wizard ? 497 : 554, h = wizard ? 360 : 400;
    form.SetClientSize(w, h);
    auto* bg = new TBitmapImage(&form);
    bg->SetName(L"ImageBG");
    bg->SetBounds(0, 0, w, h);
    auto* templ = new TBitmapImage(&form);
    templ->SetName(L"ImageBGTemplate");
    templ->SetVisible(false);
    const std::wstring title =
        wizard ? (german ? L"Willkommen zum Vexil Messenger Setup-Assistenten f\u00fcr Windows-Arbeitspl\u00e4tze "
                           L"und Donaudampfschifffahrtsgesellschaftskapit\u00e4nsm\u00fctzen"
                         : L"Welcome to the Vexil Messenger Setup Wizard for Windows desktops and "
                           L"Supercalifragilisticexpialidociousnesses")
               : (german ? L"Lizenzvereinbarung" : L"License Agreement");
    THBitmap icon(RoundIcon(32, 0xF08020));
    // Drawn once the form has its final (font-scaled) size.
    auto drawTitle = [&] {
    bg->SetBounds(0, 0, form.ClientWidth(), form.ClientHeight());
    if (software) {
      templ->SetBitmap(CreateTitleTemplateBitmap());
      TTitleRequest rq;
      rq.Template = templ->Bitmap();
      rq.Width = bg->Width();
      rq.Height = bg->Height();
      rq.Icon = icon.Get();
      rq.Title = title;
      bg->SetBitmap(DrawTitle(rq, TAlphaSupport(nullptr, 5)));
    } else {
      DrawSkinnedTitle(bg, templ, icon.Get(), title);
    }
    };
    // The three small pictures on the white body, as the license page has them.
    const uint32_t colours[3] = {0x3070E0, 0x30A040, 0xE04040};
    const wchar_t* en[3] = {L"Language:", L"I accept the agreement", L"Next"};
    const wchar_t* de[3] = {L"Sprache:", L"Ich akzeptiere die Vereinbarung", L"Weiter"};
    std::vector<THBitmap> small;
    std::vector<TTransparentImage*> images;
    for (int i = 0; i < 3; ++i) {
      small.emplace_back(RoundIcon(16, colours[i]));
      auto* img = new TTransparentImage(&form);
      img->SetName(L"Image" + std::to_wstring(i + 1));
      img->SetBounds(60, 120 + 40 * i, 16, 16);
      img->SetColor(clWhite);
      img->SetParentColor(false);
      img->SetParent(&form);
      images.push_back(img);
      if (!software) img->SetPicture(small.back().Get());
      auto* lbl = new TLabel(&form);
      lbl->SetCaption(german ? de[i] : en[i]);
      lbl->SetBounds(84, 121 + 40 * i, 300, 16);
      lbl->SetColor(clWhite);
      lbl->SetParentColor(false);
      lbl->SetParent(&form);
    }
    // The background lies under the other controls: last in the z-order.
    templ->SetParent(&form);
    bg->SetParent(&form);
    form.InitializeFont();
    drawTitle();
    for (TTransparentImage* img : images) img->SetBounds(img->Left(), img->Top(), 16, 16);
    form.Center();
    form.ShowModal();
  }
  app.Finalize();
  return 0;
}
