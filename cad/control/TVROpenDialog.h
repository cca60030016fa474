#pragma once
// The open and save dialogs of drawing files: the platform's file dialog
// with a preview panel at its right that shows the preview picture stored
// at the head of the selected drawing file while the preview button is down.

#include <QFileDialog>
#include <QImage>
#include <QString>

class QFrame;
class QLabel;
class QToolButton;

class TVROpenDialog : public QFileDialog {
public:
  /// An open dialog, or the save dialog when Save; title and filter are the
  /// drawing files' ("Vectrune Drawings|*.vrd"), filter index 1.
  explicit TVROpenDialog(QWidget* Parent = nullptr, bool Save = false);

  static QString OpenTitle() { return QStringLiteral("Open Vectrune Drawing"); }
  static QString SaveTitle() { return QStringLiteral("Save Vectrune Drawing"); }
  static QString DrawingFilter() { return QStringLiteral("Vectrune Drawings|*.vrd"); }

  /// The file chosen in an open (or save) dialog of drawing files starting at
  /// InitialPath; empty when cancelled. Goes through the installed Ui
  /// service when one is installed (tests), else shows this dialog.
  static QString Choose(bool Save, const QString& InitialPath, QWidget* Parent = nullptr);

  /// While the preview button is down: the preview of FileName, or an empty
  /// image when the file has none or cannot be read.
  void ShowPreview(const QString& FileName);
  /// The image shown in the preview box (null when none).
  const QImage& PreviewImage() const { return fPreview; }

  QFrame* PicturePanel() const { return fPicturePanel; }
  QLabel* PictureLabel() const { return fPictureLabel; }
  QToolButton* PreviewButton() const { return fPreviewButton; }
  QLabel* PaintBox() const { return fPaintBox; }

protected:
  void done(int Result) override;

private:
  void SetPreview(const QImage& Image);

  QFrame* fPicturePanel;
  QLabel* fPictureLabel;
  QToolButton* fPreviewButton;
  QFrame* fPaintPanel;
  QLabel* fPaintBox;
  QImage fPreview;
  QString fCurrent;
};
