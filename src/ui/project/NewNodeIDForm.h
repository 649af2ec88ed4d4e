#pragma once
// "Input New Node ID": one number from 1 to 500.
#include <QDialog>

class QSpinBox;

class TNewNodeIDForm : public QDialog {
  Q_OBJECT
public:
  explicit TNewNodeIDForm(QWidget* parent = nullptr);
  int NewNodeID() const;
  QSpinBox* NodeIDField() const { return FNodeID; }

private:
  QSpinBox* FNodeID;
};
