/*
 * A modal list of public video resources. The constructor builds a read-only in-memory data set
 * and its grid, SetProject fills it, and once OK or a double click accepts the dialog, GetSelID
 * reads the focused row. Because the grid is bound to FData, the grid must be deleted before FData
 * is destroyed.
 */
#include "ui/project/SelectVResForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

TSelectVResForm::TSelectVResForm(QWidget* parent)
    : QDialog(parent), FGrid(new TDataSetGrid(this)), FOK(new QPushButton(this)) {
  // ZeroHide is off so a node ID, resource ID or type of 0 shows as 0 rather than blank.
  FData.AddIntegerField("NodeID").ZeroHide = false;
  FData.AddStringField("IP", 15);
  FData.AddStringField("NodeName", 200);
  FData.AddIntegerField("ResID").ZeroHide = false;
  FData.AddStringField("ResName", 200);
  FData.AddIntegerField("ResType").ZeroHide = false;
  FData.AddStringField("IPNodeID", 32);
  FData.AddStringField("VResID", 32);
  FData.CreateDataSet();

  // Every column is read-only; the hidden ones pass no caption key and a width of 0.
  auto ro = [](const char* field, const char* key, int width, bool visible = true) {
    TGridColumn c;
    c.FieldName = field;
    c.CaptionKey = key;
    c.Kind = TColumnKind::ckReadOnly;
    c.Width = width;
    c.Visible = visible;
    return c;
  };
  // The hidden IPNodeID and VResID columns carry the identifiers GetSelID returns without showing
  // them.
  FGrid->SetDataSet(&FData, {ro("NodeID", "DM_LABEL_NodeID", 70), ro("IP", "DM_LABEL_IP", 110),
                             ro("NodeName", "DM_LABEL_Name", 150), ro("ResID", "DM_LABEL_ResID", 60),
                             ro("ResName", "DM_LABEL_ResName", 150), ro("ResType", "DM_LABEL_ResType", 70),
                             ro("IPNodeID", nullptr, 0, false), ro("VResID", nullptr, 0, false)});
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(FGrid, 1);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  bar->addWidget(FOK);
  AddCancelButton(this, bar);
  lay->addLayout(bar);
  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FGrid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  resize(720, 420);
  ApplyLanguage();
}

// The grid is a Qt child, so without this delete the QDialog base destructor would remove it only
// after the member FData had already been destroyed.
TSelectVResForm::~TSelectVResForm() {
  delete FGrid;  // it unhooks the data set, which must still be there
  FGrid = nullptr;
}

void TSelectVResForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_VideoRes"));
  FOK->setText(L("APP_Btn_OK"));
  FGrid->ApplyLanguage();
}

// A null project leaves the list as it was.
void TSelectVResForm::SetProject(TProject* project) {
  if (project) LoadVRes(*project);
}

// Close followed by CreateDataSet empties the data set, so each call rebuilds the list rather than
// adding to it. DisableControls holds view updates until the rows are in.
void TSelectVResForm::LoadVRes(const TProject& project) {
  TDataSetGrid::TInternalEdit internal(*FGrid);
  FData.DisableControls();
  FData.Close();
  FData.CreateDataSet();
  for (const TPublicVRes& r : PublicVResList(project)) {
    FData.Append();
    FData.FieldByName("NodeID").SetAsInteger(r.NodeID);
    FData.FieldByName("IP").SetAsString(r.IP);
    FData.FieldByName("NodeName").SetAsString(r.NodeName);
    FData.FieldByName("ResID").SetAsInteger(r.ResID);
    FData.FieldByName("ResName").SetAsString(r.ResName);
    FData.FieldByName("ResType").SetAsInteger(r.ResType);
    FData.FieldByName("IPNodeID").SetAsString(r.IPNodeID);
    FData.FieldByName("VResID").SetAsString(r.VResID);
    FData.Post();
  }
  FData.First();
  FData.EnableControls();
}

// Values are read from the view row as the grid's formatted text, returned in the order VResID,
// ResName, IPNodeID, NodeName.
TVResSelection TSelectVResForm::GetSelID() const {
  const int row = FData.ViewCurrentRow();
  if (row < 0) return {};
  auto text = [&](const char* field) {
    const TField& f = FData.FieldByName(field);
    return f.FormatText(FData.ViewValue(row, f.Index()));
  };
  return {text("VResID"), text("ResName"), text("IPNodeID"), text("NodeName")};
}
