/*
 * Shows a photo and lets the user rework it before it is stored. FStream holds the encoded picture
 * and FWork the full-size decoded one on display; each slider or rotation change decodes FStream
 * afresh, applies the current settings and replaces FWork. OK encodes FWork back into FStream and
 * passes it as Base64 text to FStore, or just closes the dialog when there is no store. Prepare
 * runs on every show and loads FStream, so the stream has to be set before the window is shown.
 */
#include "ui/viewerform.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/util/base64converter.h"
#include "ui/graphictools.h"

namespace {
QSlider *makeSlider(QWidget *parent, int min, int max, int tick)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    s->setValue(0);
    return s;
}
} // namespace

TViewerForm::TViewerForm(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ViewerForm"));
    setWindowTitle(QStringLiteral("Meldebogen"));
    setMinimumSize(240, 320);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    imgFoto = new QLabel(this);
    imgFoto->setFixedSize(300, 300);
    imgFoto->setAlignment(Qt::AlignCenter);
    left->addWidget(imgFoto);
    chbxTools = new QCheckBox(QStringLiteral("Bearbeitungswerkzeuge anzeigen"), this);
    left->addWidget(chbxTools);
    layout->addLayout(left);

    pnlEdit = new QWidget(this);
    auto *grid = new QGridLayout(pnlEdit);
    auto *buttons = new QHBoxLayout;
    btnRotate = new QToolButton(pnlEdit);
    btnRotate->setText(QStringLiteral("↻"));
    btnRotate->setToolTip(QStringLiteral("um 90° rotieren"));
    btnOK = new QToolButton(pnlEdit);
    btnOK->setText(QStringLiteral("✓"));
    btnOK->setToolTip(QStringLiteral("Änderungen übernehmen"));
    btnUndo = new QToolButton(pnlEdit);
    btnUndo->setText(QStringLiteral("↶"));
    btnUndo->setToolTip(QStringLiteral("Änderungen rückgängig machen"));
    buttons->addWidget(btnRotate);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnUndo);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 0, 1, 2);
    tbHelligkeit = makeSlider(pnlEdit, -255, 255, 16);
    tbKontrast = makeSlider(pnlEdit, -100, 100, 10);
    tbSaettigung = makeSlider(pnlEdit, -255, 255, 16);
    grid->addWidget(new QLabel(QStringLiteral("Helligkeit"), pnlEdit), 1, 0);
    grid->addWidget(tbHelligkeit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Kontrast"), pnlEdit), 2, 0);
    grid->addWidget(tbKontrast, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sättigung"), pnlEdit), 3, 0);
    grid->addWidget(tbSaettigung, 3, 1);
    grid->setRowStretch(4, 1);
    pnlEdit->setFixedWidth(290);
    pnlEdit->hide();
    layout->addWidget(pnlEdit);

    // Connected only now, after makeSlider has set the start values, so construction triggers no
    // redraw.
    for (QSlider *s : {tbHelligkeit, tbKontrast, tbSaettigung})
        connect(s, &QSlider::valueChanged, this, &TViewerForm::trackBarChanged);
    connect(btnRotate, &QToolButton::clicked, this, &TViewerForm::rotateClicked);
    connect(btnUndo, &QToolButton::clicked, this, &TViewerForm::undoClicked);
    connect(btnOK, &QToolButton::clicked, this, &TViewerForm::okClicked);
    connect(chbxTools, &QCheckBox::toggled, this, &TViewerForm::toolsToggled);
    resize(610, 328);
}

TViewerForm::~TViewerForm() = default;

void TViewerForm::setDataset(db::Dataset *dataset, const QString &fieldName)
{
    FFieldname = fieldName;
    // Without a data set there is no store, and OK then closes the dialog instead of writing.
    if (!dataset) {
        FStore = {};
        return;
    }
    // The store may be called long after this; the QPointer turns null if the data set is
    // destroyed first, and storing then reports false.
    QPointer<db::Dataset> ds(dataset);
    FStore = [ds](const QString &field, const QString &base64) {
        if (!ds)
            return false;
        db::Field *f = ds->findField(field);
        if (!f)
            return false;
        // Only a browsing data set is switched to editing; one already in another state is used as
        // it is. The short circuit below posts only when the value was accepted.
        if (ds->state() == db::DatasetState::Browse && !ds->edit())
            return false;
        return f->setValue(base64) && ds->post();
    };
}

void TViewerForm::setAllowModify(bool on)
{
    FAllowModify = on;
    chbxTools->setVisible(on);
}

void TViewerForm::showImage(const QImage &image)
{
    // FWork keeps the full resolution for ConvertToJPG; only the copy in the label is scaled to
    // fit 300 x 300.
    FWork = image;
    imgFoto->setPixmap(
        QPixmap::fromImage(image.scaled(imgFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TViewerForm::setButtons(bool visible)
{
    btnOK->setVisible(visible);
    btnUndo->setVisible(visible);
}

void TViewerForm::FotoLaden()
{
    QImage image;
    ui::LoadBitmapFromStream(image, FStream);
    showImage(image);
    FModified = false;
}

void TViewerForm::ConvertToJPG()
{
    FStream = ui::toJpeg(FWork, 90);
}

void TViewerForm::Prepare()
{
    chbxTools->setVisible(FAllowModify);
    {
        // Unchecking the box would otherwise run toolsToggled and resize the window; the panel is
        // hidden by hand below.
        const QSignalBlocker block(chbxTools);
        chbxTools->setChecked(false);
    }
    pnlEdit->hide();
    // Each setValue may emit valueChanged. FSuppress makes trackBarChanged ignore it, so the reset
    // neither redraws the picture nor marks it as modified.
    FSuppress = true;
    for (QSlider *s : {tbHelligkeit, tbKontrast, tbSaettigung})
        s->setValue(0);
    FSuppress = false;
    FRotation = 0;
    setButtons(false);
    FotoLaden();
}

void TViewerForm::showEvent(QShowEvent *event)
{
    Prepare();
    QDialog::showEvent(event);
}

void TViewerForm::toolsToggled(bool on)
{
    pnlEdit->setVisible(on);
    // 300 for the photo, 290 for the panel and 30 for margins give 620 with the tools open,
    // against 320 without them.
    resize(on ? 300 + pnlEdit->width() + 30 : 320, height());
}

void TViewerForm::trackBarChanged()
{
    if (FSuppress)
        return;
    // Every change starts again from the stored picture, so adjustments never accumulate.
    QImage image;
    ui::LoadBitmapFromStream(image, FStream);
    image = image.convertToFormat(QImage::Format_RGB888);
    // Brightness and saturation sliders run from -255 to 255 and are shifted to 0 to 510, so their
    // middle position 0 is passed as 255. Contrast goes through unshifted.
    ui::BrightnessContrastSaturation(image, tbHelligkeit->value() + 255, tbKontrast->value(),
                                     tbSaettigung->value() + 255);
    // The picture was decoded unrotated, so all turns made so far are repeated here, not just the
    // latest one.
    for (int i = 0; i < FRotation; ++i)
        ui::RotateBitmapInPlace(image);
    showImage(image);
    FModified = true;
    setButtons(true);
}

void TViewerForm::rotateClicked()
{
    if (FSuppress)
        return;
    // Counts turns modulo 4: after three clicks the next one gives (3 + 1) % 4 = 0, and the
    // picture is drawn unrotated again.
    FRotation = (FRotation + 1) % 4;
    trackBarChanged();
}

// Goes back to the picture in FStream. After a stored OK that is the newly encoded picture, no
// longer the one the dialog was opened with.
void TViewerForm::undoClicked()
{
    FotoLaden();
    FSuppress = true;
    for (QSlider *s : {tbHelligkeit, tbKontrast, tbSaettigung})
        s->setValue(0);
    FRotation = 0;
    FSuppress = false;
    setButtons(false);
    FModified = false;
}

void TViewerForm::okClicked()
{
    if (FStore) {
        // Has to come before the encoding below, which reads FStream and not FWork.
        ConvertToJPG();
        TBase64Converter converter;
        converter.SourceStream().write(FStream);
        if (converter.Encode()) {
            QString text = QString::fromLatin1(converter.DestinationStream().data());
            // Brings the text to one form: no empty lines, CRLF between lines and one CRLF at the
            // end. "AB", an empty line and "CD" become "AB\r\nCD\r\n".
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const QString joined = lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
            if (FStore(FFieldname, joined))
                emit photoStored();
        }
        converter.Reset();
        FModified = false;
    } else {
        // With no store, FStream and FModified stay as they are; the caller finds the edited
        // picture in shownImage.
        setResult(1);
        done(1);
    }
    setButtons(false);
}

void TViewerForm::closeEvent(QCloseEvent *event)
{
    setProperty("Tag", 2);
    QDialog::closeEvent(event);
}
