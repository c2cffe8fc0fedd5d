#pragma once
// The two windows of the program, driven as a user would, for the GUI tests:
// settings in a folder of the test's own, errors collected instead of boxes,
// dialogs answered by hooks, and each click followed until the command it
// started in the background has ended.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "tools/synthetic/SyntheticPicture.h"
#include "ui/ErrorBox.h"
#include "ui/FileDialog.h"
#include "ui/Question.h"
#include "ui/Tools.h"
#include "settings/Utils.h"
#include "ui/fMain.h"

class TUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Folder = TestTempDir() + "/" + info->test_suite_name() + "." + info->name();
    QDir().mkpath(QString::fromStdString(Folder));
    SetProgramFilePath(Folder + "/korvella");
    FPreviousHandler = SetErrorHandler([this](const std::string& m) { Errors.push_back(m); });
    // No dialog ever blocks: each is recorded and answered with DialogAnswer.
    FPreviousDialog = SetFileDialogHandler([this](const TFileDialogRequest& request) {
      Dialogs.push_back(request);
      return DialogAnswer;
    });
    // No question blocks either: each is recorded and answered with the
    // first of its buttons named in Answers.
    FPreviousQuestion = SetQuestionHandler([this](const TQuestion& question) {
      Questions.push_back(question);
      for (size_t i = 0; i < question.Buttons.size(); ++i)
        if (std::find(Answers.begin(), Answers.end(), question.Buttons[i]) != Answers.end()) return i;
      ADD_FAILURE() << "no answer for: " << question.Text;
      return question.Buttons.size() - 1;
    });
  }

  void TearDown() override {
    Stop();
    SetErrorHandler(FPreviousHandler);
    SetFileDialogHandler(FPreviousDialog);
    SetQuestionHandler(FPreviousQuestion);
  }

  // Start-up as the program does it: main window, palette, show.
  void Start() {
    Main = std::make_unique<TfMain>();
    Tools = std::make_unique<TfTools>(*Main);
    Main->show();
    QCoreApplication::processEvents();
  }

  // The palette first: it belongs to the main window.
  void Stop() {
    Tools.reset();
    Main.reset();
  }

  // Writes a synthetic scene as a 24-bit bitmap file in the test's folder.
  std::string WriteScene(const std::string& name, const TSyntheticScene& scene) {
    TBitmap picture;
    RenderScene(scene, picture);
    const std::string path = Folder + "/" + name;
    picture.SaveToFile(path);
    return path;
  }

  // "Bild öffnen" with the dialog answering path ("" cancels).
  void Open(const std::string& path) {
    Main->OpenDialogHook = [path] { return path; };
    Main->Open1->trigger();
  }

  void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    WaitForRun();
  }
  // The window handles its messages until no command works in the background.
  void WaitForRun() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Main || !Main->State.RunInProgress; }, 120000));
  }
  void ClickPicture(Qt::MouseButton button, int x, int y) {
    QTest::mouseClick(Main->Image1, button, {}, QPoint(x, y));
  }

  std::string Folder;
  std::vector<std::string> Errors;
  std::vector<TFileDialogRequest> Dialogs;
  std::string DialogAnswer;  // the file the dialogs choose; empty cancels
  std::vector<TQuestion> Questions;
  // The buttons the questions are answered with.
  std::vector<std::string> Answers = {"Ersetzen", "Verwerfen", "Nicht speichern"};
  std::unique_ptr<TfMain> Main;
  std::unique_ptr<TfTools> Tools;

 private:
  TErrorHandler FPreviousHandler;
  TFileDialogHandler FPreviousDialog;
  TQuestionHandler FPreviousQuestion;
};
