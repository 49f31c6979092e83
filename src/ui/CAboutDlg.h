// CAboutDlg, the About box: template 100, the icon and the version line.
#pragma once

#include "DialogEx.h"
#include "Resource.h"

namespace tavo::ui {

class CAboutDlg : public framework::CDialogEx {
  public:
    enum { IDD = IDD_ABOUTBOX };

    CAboutDlg();
    ~CAboutDlg() override;

    [[nodiscard]] const framework::MessageMap* GetMessageMap() const override;
};

}  // namespace tavo::ui
