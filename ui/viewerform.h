#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;
namespace db {
class Dataset;
}

// Shows one photo; users with the right adjust brightness, contrast and saturation, rotate it
// and store the result as JPEG.
class TViewerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TViewerForm(QWidget *parent = nullptr);
    ~TViewerForm() override;

    QLabel *imgFoto;
    QWidget *pnlEdit;
    QToolButton *btnRotate;
    QToolButton *btnOK;
    QToolButton *btnUndo;
    QSlider *tbHelligkeit;
    QSlider *tbKontrast;
    QSlider *tbSaettigung;
    QCheckBox *chbxTools;

    bool AllowModify() const { return FAllowModify; }
    void setAllowModify(bool on);
    QString Fieldname() const { return FFieldname; }
    void setFieldname(const QString &name) { FFieldname = name; }
    // Where OK stores the picture: receives the field name and the Base64 text; false when it failed.
    using StoreFunction = std::function<bool(const QString &fieldName, const QString &base64)>;
    void setStore(StoreFunction store) { FStore = std::move(store); }
    bool hasStore() const { return static_cast<bool>(FStore); }
    // OK writes into this data set's field (edit, set, post).
    void setDataset(db::Dataset *dataset, const QString &fieldName);

    QByteArray Stream() const { return FStream; }
    void setStream(const QByteArray &bytes) { FStream = bytes; }
    bool Modified() const { return FModified; }
    bool RotationDone() const { return false; }
    int rotationCount() const { return FRotation; }
    const QImage &shownImage() const { return FWork; }

    void FotoLaden();
    void ConvertToJPG();
    void Prepare(); // show handler: resets the tools
    void trackBarChanged();
    void rotateClicked();
    void undoClicked();
    void okClicked();
    void toolsToggled(bool on);

signals:
    // After OK has stored the picture (the student object shows its photo again).
    void photoStored();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showImage(const QImage &image);
    void setButtons(bool visible);

    bool FAllowModify = false;
    QString FFieldname;
    StoreFunction FStore;
    QByteArray FStream;
    QImage FWork;
    int FRotation = 0;
    bool FSuppress = false;
    bool FModified = false;
};
