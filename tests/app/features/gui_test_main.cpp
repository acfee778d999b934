// The main of the window tests that look at the screens: a GUI application
// with the product's fonts and names, as the program sets them up.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/main/program.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  orvantis::shell::prepareApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
