/*
 * Holds the logic and windows of two dialogs, with the rules in free functions that work on plain
 * strings and lists. The absence dialog collects its raw texts on OK, passes them to
 * FehlzeitPruefen and closes only when the result is marked Ok. The certificate dialog converts
 * between a ";"-separated text and check marks, where list row i stands for catalogue entry i, so
 * the list must keep the catalogue's order.
 */
#include "selection/detaildialoge.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/db/connection.h"
#include "core/util/germanformat.h"
#include "ui/msgdialog.h"

namespace {

// The buttons are wired to the virtual accept and reject, so a dialog that overrides accept, as
// the absence dialog does, gets its check called on OK.
QDialogButtonBox *knoepfe(QDialog *dlg)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

// -1: not a number
int zahl(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Negative numbers share the result -1 with text that is no number, so callers need just one
    // test for "< 0".
    return ok && n >= 0 ? n : -1;
}

} // namespace

// Checks run in a fixed order (date, at least one number, each number's form) and the first
// failure returns with its message. Ok stays false until the last step, so a result with Ok unset
// may be only partly filled.
TFehlzeitWerte FehlzeitPruefen(const TFehlzeitEingabe &e)
{
    TFehlzeitWerte w;
    const QString datum = e.Datum.trimmed();
    if (datum.isEmpty()) {
        w.Meldung = QStringLiteral("Bitte Datum eingeben");
        return w;
    }
    w.Datum = util::GermanDate(datum);
    if (!w.Datum.isValid()) {
        w.Meldung = QStringLiteral("Datum: \"%1\" ist kein gültiges Datum.").arg(datum);
        return w;
    }
    const QString von = e.VonStd.trimmed(), bis = e.BisStd.trimmed(), anzahl = e.FehlStd.trimmed();
    if (von.isEmpty() && bis.isEmpty() && anzahl.isEmpty()) {
        w.Meldung = QStringLiteral("Bitte FehlStunden eingeben");
        return w;
    }
    const std::pair<const QString *, const char *> felder[] = {
        {&von, "Von Std."}, {&bis, "Bis Std."}, {&anzahl, "FehlStd."}};
    for (const auto &[text, name] : felder)
        if (!text->isEmpty() && zahl(*text) < 0) {
            // The two-argument form of arg fills both places in one pass, so a "%1" typed by the
            // user is not taken for a placeholder.
            w.Meldung = QStringLiteral("%1: \"%2\" ist keine Zahl.").arg(QString::fromLatin1(name), *text);
            return w;
        }
    // An empty field becomes 0 in the result. The choice of rule below therefore looks at the
    // texts, where an empty field still differs from a typed 0.
    w.VonStd = von.isEmpty() ? 0 : zahl(von);
    w.BisStd = bis.isEmpty() ? 0 : zahl(bis);
    w.FehlStd = anzahl.isEmpty() ? 0 : zahl(anzahl);
    // Both lesson numbers given: the count is computed, inclusive of both ends, and replaces a
    // typed one; 3 to 5 gives 5 - 3 + 1 = 3. Only the first lesson gives 1. Only the last lesson
    // counts from lesson 1, so 4 gives 4. A typed count stands whenever one of the two lesson
    // numbers is missing.
    if (!von.isEmpty() && !bis.isEmpty())
        w.FehlStd = std::abs(w.BisStd - w.VonStd + 1);
    else if (!von.isEmpty() && anzahl.isEmpty())
        w.FehlStd = 1;
    else if (!bis.isEmpty() && anzahl.isEmpty())
        w.FehlStd = w.BisStd;
    w.Entschuldigt = e.Entschuldigt ? QStringLiteral("+") : QStringLiteral("-");
    w.Ok = true;
    return w;
}

TFrmFachFehlStunden::TFrmFachFehlStunden(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFachFehlStunden"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto ziffern = [this] {
        // The pattern also accepts the empty text, since each of the three fields may be left out,
        // and stops input at three digits.
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this);
    };
    edtDatum = new QLineEdit(
        QLocale(QLocale::German).toString(QDate::currentDate(), QStringLiteral("dd.MM.yyyy")), this);
    // With this mask the dots stay in text() even when no digit is entered; accept() has to allow
    // for that.
    edtDatum->setInputMask(QStringLiteral("99.99.9999;_"));
    edtVon = new QLineEdit(this);
    edtBis = new QLineEdit(this);
    edtFehlStd = new QLineEdit(this);
    for (QLineEdit *e : {edtVon, edtBis, edtFehlStd})
        e->setValidator(ziffern());
    edtFach = new QLineEdit(this);
    edtFach->setReadOnly(true);
    chkEntschuldigt = new QCheckBox(QStringLiteral("Entschuldigt"), this);
    form->addRow(QStringLiteral("Datum"), edtDatum);
    form->addRow(QStringLiteral("Von Std."), edtVon);
    form->addRow(QStringLiteral("Bis Std."), edtBis);
    form->addRow(QStringLiteral("FehlStd."), edtFehlStd);
    form->addRow(QStringLiteral("Fach"), edtFach);
    form->addRow(QString(), chkEntschuldigt);
    lay->addLayout(form);
    lay->addWidget(knoepfe(this));
    resize(340, 260);
}

void TFrmFachFehlStunden::setFach(const QString &fach)
{
    edtFach->setText(fach);
}

// Stores the check's result in m_werte on each attempt, including a refused one, where the dialog
// stays open for correction.
void TFrmFachFehlStunden::accept()
{
    // an input mask leaves its blanks in an untouched date
    QString datum = edtDatum->text();
    // Removing the dots from an untouched field leaves nothing, and the cleared text leads to the
    // "please enter a date" message. A half-filled date is read again with its dots, because
    // remove() changed the copy, and goes on to the date check.
    if (datum.remove(u'.').trimmed().isEmpty())
        datum.clear();
    else
        datum = edtDatum->text();
    m_werte = FehlzeitPruefen(
        {datum, edtVon->text(), edtBis->text(), edtFehlStd->text(), chkEntschuldigt->isChecked()});
    if (!m_werte.Ok) {
        ui::MessageDialog(m_werte.Meldung, ui::mtError, ui::mbOK);
        return;
    }
    // Puts the computed count into the field, so the widget agrees with Werte() after closing.
    if (m_werte.FehlStd > 0)
        edtFehlStd->setText(QString::number(m_werte.FehlStd));
    QDialog::accept();
}

// On a database error the list is empty, just as for an empty catalogue; only the text in fehler
// tells the two apart. On success fehler is left untouched.
QList<TZertifikat> ZertifikateLesen(db::Connection &c, QString *fehler)
{
    QList<TZertifikat> liste;
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select Kuerzel, Bezeichnung from K_Zertifikate"), rs)) {
        if (fehler)
            *fehler = c.lastErrorText();
        return liste;
    }
    for (const QVariantList &z : rs.rows)
        liste.append({z.value(0).toString(), z.value(1).toString()});
    return liste;
}

QList<bool> ZertifikateAnkreuzen(const QList<TZertifikat> &katalog, const QString &zertifikate)
{
    const QStringList teile = zertifikate.split(u';', Qt::SkipEmptyParts);
    QList<bool> an;
    for (const TZertifikat &z : katalog)
        an << (!z.Kuerzel.isEmpty() && teile.contains(z.Kuerzel));
    return an;
}

QString ZertifikateText(const QList<TZertifikat> &katalog, const QList<bool> &angekreuzt)
{
    QStringList teile;
    // Stops at the shorter list, so a tick list that does not match the catalogue's length is not
    // read past its end.
    for (int i = 0; i < katalog.size() && i < angekreuzt.size(); ++i)
        if (angekreuzt[i])
            teile << katalog[i].Kuerzel;
    return teile.join(u';');
}

TFrm_ZertifikateZuweisen::TFrm_ZertifikateZuweisen(const QList<TZertifikat> &katalog, QWidget *parent)
    : QDialog(parent), m_katalog(katalog)
{
    setObjectName(QStringLiteral("Frm_ZertifikateZuweisen"));
    setWindowTitle(QStringLiteral("Zertifikate zuweisen"));
    auto *lay = new QVBoxLayout(this);
    lstZertifikate = new QListWidget(this);
    for (const TZertifikat &z : m_katalog) {
        auto *item = new QListWidgetItem(z.Bezeichnung, lstZertifikate);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lay->addWidget(lstZertifikate, 1);
    lay->addWidget(knoepfe(this));
    resize(380, 360);
}

QString TFrm_ZertifikateZuweisen::Zertifikate() const
{
    QList<bool> an;
    for (int i = 0; i < lstZertifikate->count(); ++i)
        an << (lstZertifikate->item(i)->checkState() == Qt::Checked);
    return ZertifikateText(m_katalog, an);
}

void TFrm_ZertifikateZuweisen::setZertifikate(const QString &zertifikate)
{
    const QList<bool> an = ZertifikateAnkreuzen(m_katalog, zertifikate);
    // Sets unticked rows explicitly too, so a second call replaces the earlier selection instead
    // of adding to it.
    for (int i = 0; i < lstZertifikate->count() && i < an.size(); ++i)
        lstZertifikate->item(i)->setCheckState(an[i] ? Qt::Checked : Qt::Unchecked);
}
