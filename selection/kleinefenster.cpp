/*
 * Holds four independent dialogs: the planned status and class for the next year, a read-only
 * grade table, the tick boxes of the overview and an address card. The first works on its own copy
 * of the values, which the caller sets with setWerte and fetches with Werte. The options dialog
 * instead writes straight into the object it was given, whichever way it closes. The address card
 * passes double clicks on to callbacks that its owner may set.
 */
#include "selection/kleinefenster.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "students/schuelergesamtuebersicht.h"

namespace {

// Both buttons go through the virtual accept and reject, which end in done; the options dialog
// relies on that to save its boxes.
QDialogButtonBox *kfOkAbbrechen(QDialog *dlg)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

} // namespace

// ------------------------------------------------------------------ next school year

TFrm_NSJ_BK::TFrm_NSJ_BK(const QList<std::pair<int, QString>> &stati, const QList<TFachklasseEintrag> &fachklassen,
                         QWidget *parent)
    : QDialog(parent), m_fachklassen(fachklassen)
{
    setObjectName(QStringLiteral("Frm_NSJ_BK"));
    setWindowTitle(QStringLiteral("Vorauss. Status und FachKlasse im nächsten Schuljahr"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The blank first entry carries an invalid QVariant and stands for "nothing planned";
    // nameZeigen counts on it being at index 0.
    cbStatus->addItem(QString(), QVariant());
    for (const auto &[nr, text] : stati)
        cbStatus->addItem(text, nr);
    cbFachklasse = new QComboBox(this);
    cbFachklasse->setObjectName(QStringLiteral("cbFachklasse"));
    cbFachklasse->addItem(QString(), QVariant());
    // The three texts are filled in by one arg call, so a percent sign followed by a digit inside
    // one of them is not taken for a placeholder.
    for (const TFachklasseEintrag &f : fachklassen)
        cbFachklasse->addItem(QStringLiteral("%1  %2  %3").arg(f.FKS_AP, f.BKIndexTyp, f.Bezeichnung), f.ID);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(true);
    form->addRow(QStringLiteral("Status"), cbStatus);
    form->addRow(QStringLiteral("FachKlasse"), cbFachklasse);
    form->addRow(QString(), edtName);
    lay->addLayout(form);
    auto *zeile = new QHBoxLayout;
    auto *btnAktuell = new QPushButton(QStringLiteral("Aktuelle Daten übernehmen"), this);
    auto *btnLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    zeile->addWidget(btnAktuell);
    zeile->addWidget(btnLoeschen);
    zeile->addStretch();
    lay->addLayout(zeile);
    lay->addWidget(kfOkAbbrechen(this));
    setMinimumWidth(520);
    connect(btnAktuell, &QPushButton::clicked, this, &TFrm_NSJ_BK::AktuelleUebernehmen);
    connect(btnLoeschen, &QPushButton::clicked, this, &TFrm_NSJ_BK::Loeschen);
    // activated comes from the user's choice only, not from setCurrentIndex, so nameZeigen can set
    // the boxes without writing back into m_w.
    connect(cbStatus, &QComboBox::activated, this, [this] {
        const QVariant v = cbStatus->currentData();
        m_w.StatusNSJ = v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
    });
    connect(cbFachklasse, &QComboBox::activated, this, [this] {
        const QVariant v = cbFachklasse->currentData();
        m_w.FachklasseNSJ_ID = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
        // The read-only name has to follow the newly chosen class.
        nameZeigen();
    });
}

void TFrm_NSJ_BK::setWerte(const TNSJWerte &w)
{
    // m_w is the truth and the boxes merely show it. A planned value that is missing from a list
    // appears as blank but stays in m_w until the user picks something or presses a button.
    m_w = w;
    nameZeigen();
}

TNSJWerte TFrm_NSJ_BK::Werte() const
{
    // Gives the values as edited even after a cancel, so the caller has to look at the dialog's
    // result before storing them.
    return m_w;
}

QString TFrm_NSJ_BK::FachklassenName() const
{
    return edtName->text();
}

void TFrm_NSJ_BK::nameZeigen()
{
    // findData gives -1 for an unknown value, and qMax turns that into the blank entry 0.
    const auto setze = [](QComboBox *b, const QVariant &v) {
        const int i = v.isValid() ? b->findData(v) : 0;
        b->setCurrentIndex(qMax(0, i));
    };
    setze(cbStatus, m_w.StatusNSJ ? QVariant(*m_w.StatusNSJ) : QVariant());
    setze(cbFachklasse, m_w.FachklasseNSJ_ID ? QVariant(*m_w.FachklasseNSJ_ID) : QVariant());
    // Stays empty when no class is planned or its key is not in the list.
    QString name;
    if (m_w.FachklasseNSJ_ID)
        for (const TFachklasseEintrag &f : m_fachklassen)
            if (f.ID == *m_w.FachklasseNSJ_ID)
                name = f.Bezeichnung;
    edtName->setText(name);
}

void TFrm_NSJ_BK::AktuelleUebernehmen()
{
    // Missing current values are copied too: Status 2 without a Fachklasse_ID gives StatusNSJ 2
    // and clears the planned class.
    m_w.StatusNSJ = m_w.Status;
    m_w.FachklasseNSJ_ID = m_w.Fachklasse_ID;
    nameZeigen();
}

void TFrm_NSJ_BK::Loeschen()
{
    // Touches the planned pair only; Status and Fachklasse_ID stay, so AktuelleUebernehmen still
    // works afterwards.
    m_w.StatusNSJ.reset();
    m_w.FachklasseNSJ_ID.reset();
    nameZeigen();
}

// ------------------------------------------------------------------ grade list

TFrm_Notenliste::TFrm_Notenliste(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_Notenliste"));
    setWindowTitle(QStringLiteral("Notenliste"));
    // The list stays above other windows so that it can be consulted while working in them.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    grd = new QTableWidget(0, 3, this);
    grd->setObjectName(QStringLiteral("grdNoten"));
    grd->setHorizontalHeaderLabels({QStringLiteral("Note"), QStringLiteral("Punkte"), QStringLiteral("Klartext")});
    grd->horizontalHeader()->setStretchLastSection(true);
    grd->verticalHeader()->hide();
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(grd);
    resize(360, 520);
}

void TFrm_Notenliste::Fuellen(db::Dataset *noten)
{
    // Emptied before the test, so a null or inactive dataset leaves an empty table rather than the
    // old rows.
    grd->setRowCount(0);
    if (!noten || !noten->isActive())
        return;
    // The fields are looked up once by name; one with a negative index gives empty cells in its
    // column instead of being read.
    const int k = noten->fieldIndex(QStringLiteral("kuerzel"));
    const int p = noten->fieldIndex(QStringLiteral("punkte"));
    const int t = noten->fieldIndex(QStringLiteral("text"));
    for (int r = 0; r < noten->recordCount(); ++r) {
        grd->insertRow(r);
        const int felder[3] = {k, p, t};
        for (int c = 0; c < 3; ++c)
            grd->setItem(r, c, new QTableWidgetItem(felder[c] >= 0 ? noten->rowValue(r, felder[c]).toString()
                                                                   : QString()));
    }
}

// ------------------------------------------------------------------ overview options

TFm_UebersichtOptionen::TFm_UebersichtOptionen(TUebersichtOptionen &optionen, TSchulForm sf, QWidget *parent)
    : QDialog(parent), m_opt(optionen)
{
    setObjectName(QStringLiteral("Fm_UebersichtOptionen"));
    setWindowTitle(QStringLiteral("Optionen für Übersicht"));
    auto *lay = new QVBoxLayout(this);
    // Creates a tick box, names it for Box and adds it to the layout. The text is decoded as UTF-8
    // because of its umlauts, while the names are plain ASCII.
    const auto box = [this, lay](const char *name, const char *text, bool wert) {
        auto *b = new QCheckBox(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(wert);
        lay->addWidget(b);
        return b;
    };
    chkErste = box("chkErsteSpalteFixieren", "Erste Spalte fixieren", m_opt.ErsteSpalteFixieren);
    chkZeugnis = box("chkNurZeugnisFaecher", "Nur Zeugnisfächer", m_opt.NurZeugnisFaecher);
    chkKursart = box("chkNachKursartUnterscheiden", "Unterscheidung nach Kursart", m_opt.NachKursartUnterscheiden);
    chkGliederung = box("chkNurAktuelleGliederung", "Nur aktuelle Gliederung verwenden", m_opt.NurAktuelleGliederung);
    // sfBK and sfSB show the box for the current Gliederung, sfBF shows neither of the two, and
    // the other forms show the one for the Kursart.
    const bool bk = sf == sfBK || sf == sfSB;
    chkKursart->setVisible(!bk && sf != sfBF);
    chkGliederung->setVisible(bk);
    lay->addWidget(kfOkAbbrechen(this));
    setMinimumWidth(320);
}

QCheckBox *TFm_UebersichtOptionen::Box(const char *name) const
{
    // Finds a box by its object name, such as "chkNurZeugnisFaecher"; an unknown name gives
    // nullptr.
    return findChild<QCheckBox *>(QString::fromLatin1(name));
}

void TFm_UebersichtOptionen::zurueckschreiben()
{
    // Writes through the reference given to the constructor, so the options object must outlive
    // the dialog. Hidden boxes return the value they were loaded with.
    m_opt.ErsteSpalteFixieren = chkErste->isChecked();
    m_opt.NurZeugnisFaecher = chkZeugnis->isChecked();
    m_opt.NachKursartUnterscheiden = chkKursart->isChecked();
    m_opt.NurAktuelleGliederung = chkGliederung->isChecked();
}

void TFm_UebersichtOptionen::done(int r)
{
    // OK and cancel both come through here, so a cancel keeps the changes as well.
    zurueckschreiben();
    QDialog::done(r);
}

void TFm_UebersichtOptionen::closeEvent(QCloseEvent *e)
{
    // Closing a visible dialog also leads to reject and so to done; writing the same values twice
    // does no harm.
    zurueckschreiben();
    QDialog::closeEvent(e);
}

// ------------------------------------------------------------------ school address

TFrm_SchulanSchrift::TFrm_SchulanSchrift(const TSchulAnschrift &a, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_SchulanSchrift"));
    setWindowTitle(QStringLiteral("Schulanschrift"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The texts are copied into read-only fields, so the address need not live on after
    // construction. Setting the cursor to 0 shows the beginning of a long text.
    const auto feld = [&](const char *name, const char *titel, const QString &wert) {
        auto *e = new QLineEdit(wert, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setCursorPosition(0);
        form->addRow(QString::fromUtf8(titel), e);
        return e;
    };
    feld("edtName", "Name", a.Name);
    feld("edtPLZ", "PLZ", a.PLZ);
    feld("edtOrt", "Ort", a.Ort);
    feld("edtStrasse", "Straße", a.Strasse);
    edtTelefon = feld("edtTelefon", "Tel.", a.Telefon);
    feld("edtFax", "Fax", a.Fax);
    edtEMail = feld("edtEMail", "EMail", a.EMail);
    feld("edtSchulleiter", "Schulleiter", a.Schulleiter);
    // Double clicks arrive at the line edits, not at the dialog, hence the filter on these two
    // fields.
    edtTelefon->installEventFilter(this);
    edtEMail->installEventFilter(this);
    lay->addLayout(form);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    box->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    // The close button has the reject role, so it is rejected that fires and not accepted.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    setMinimumWidth(420);
}

QLineEdit *TFrm_SchulanSchrift::Feld(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

bool TFrm_SchulanSchrift::eventFilter(QObject *o, QEvent *e)
{
    // Acts when the callback is set and the field holds more than blanks. Returning true swallows
    // the click, so the field does not select a word; in the other cases the event goes its normal
    // way.
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == edtTelefon && Waehlen && !edtTelefon->text().trimmed().isEmpty()) {
            Waehlen(edtTelefon->text());
            return true;
        }
        if (o == edtEMail && EMailOeffnen && !edtEMail->text().trimmed().isEmpty()) {
            EMailOeffnen(edtEMail->text().trimmed());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
