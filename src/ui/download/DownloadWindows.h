#pragma once
// Opening the download and upgrade windows from the Utility page's buttons.
#include <QDialog>
#include <functional>
#include <string>

class TProject;

// The window a Utility button opens ("DM_Btn_DownloadGT" … "DM_Btn_UpgradeFirmware"),
// given the project and shown modally. False for another key or without a project.
bool OpenDownloadWindow(const std::string& buttonKey, QWidget* owner, TProject* project);
// How the windows are shown; tests replace the modal loop (nullptr restores it).
void SetDownloadWindowExec(std::function<void(QDialog&)> exec);
