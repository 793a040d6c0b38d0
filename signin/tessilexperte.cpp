/*
 * Sets up the school of a new database: the user picks a school number, a school year and the
 * number of terms, and the first term and the school's own row are written. TTessilExperte holds
 * the checks and the database work without any widgets and reports errors as German text, empty
 * meaning success. Tfrm_TessilExperte is the dialog around it: on first show it fetches the
 * catalogues, fills the list and passes the inputs to Fertigstellen(). Both work on the same
 * school dataset, which the dialog closes at the end, so lookups must come before that. The
 * dataset's current row is shared state too, moved by each lookup.
 */
#include "signin/tessilexperte.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/sqlutils.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "core/util/schoolfunctions.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"

namespace {

// A missing dataset or an unknown field name gives an empty text and no error, so a mistyped
// column name shows up only as an empty value in the school row.
QString feld(db::Dataset *t, const char *name)
{
    db::Field *f = t ? t->findField(QString::fromLatin1(name)) : nullptr;
    return f ? f->asString() : QString();
}

} // namespace

TTessilExperte::TTessilExperte(db::Connection *connection, db::Dataset *kelvSchulen, db::Dataset *schulformen,
                               TTessilSettings *settings, TStrassenTrenner strassenTrenner)
    : m_connection(connection), m_kelvSchulen(kelvSchulen), m_schulformen(schulformen), m_settings(settings),
      m_strassenTrenner(std::move(strassenTrenner))
{
}

// Asks for the school year on the basis of two terms and drops the term, as only the year is
// needed for the preset.
int TTessilExperte::VorgabeSchuljahr(const QDate &heute)
{
    int jahr = 0, abschnitt = 0;
    SchoolYearOfDate(heute, 2, jahr, abschnitt);
    return jahr;
}

// Although const, this moves the dataset to the school found. Fertigstellen() therefore locates
// the school again and doesn't rely on the row left here. An empty, unknown or not yet loaded
// number gives an empty text.
QString TTessilExperte::KurzBez(const QString &schulNr) const
{
    if (schulNr.isEmpty() || !m_kelvSchulen || !m_kelvSchulen->isActive() ||
        !m_kelvSchulen->locate(QStringLiteral("SchulNr"), schulNr))
        return QString();
    return feld(m_kelvSchulen, "KurzBez");
}

// Checks the inputs before touching the database, then writes both rows in one transaction.
// Returns an empty text on success, otherwise the message to show. anzAbschnitte is written as
// passed; the dialog offers 2 and 4.
QString TTessilExperte::Fertigstellen(const QString &schulNr, const QString &schuljahr, int anzAbschnitte)
{
    if (schulNr.trimmed().isEmpty())
        return QStringLiteral("Keine Schule gewählt");
    // Besides checking the number, this puts the dataset on the row that schuleSchreiben() reads,
    // so nothing may move it in between.
    if (!m_kelvSchulen || !m_kelvSchulen->isActive() ||
        !m_kelvSchulen->locate(QStringLiteral("SchulNr"), schulNr.trimmed()))
        return QStringLiteral("Schule nicht gefunden");
    // The field takes digits only, but may be left empty.
    bool zahl = false;
    const int jahr = schuljahr.trimmed().toInt(&zahl);
    // An empty text fails the conversion and is caught by zahl. With Heute in 2025, 2000 to 2026
    // are accepted, while 1999 and 2027 are refused.
    if (!zahl || jahr < 2000 || jahr > Heute.year() + 1)
        return QStringLiteral("Falsches Schuljahr");
    if (!m_connection || !m_connection->isOpen())
        return QStringLiteral("Keine Verbindung zur Datenbank");

    // The first term and the school row belong together: a half set-up database would skip the
    // wizard at the next start.
    db::Transaction tx(*m_connection);
    if (!tx.isActive())
        return m_connection->lastErrorText();
    // The term gets the fixed ID 1, which schuleSchreiben() enters as Schuljahresabschnitts_ID;
    // the two must stay equal. The text returned on failure is built before tx goes out of scope,
    // so ending the transaction can't replace it.
    if (!m_connection->execute(
            QStringLiteral("insert into Schuljahresabschnitte (ID,Jahr,Abschnitt) values(1,?,1)"), {jahr}))
        return m_connection->lastErrorText();
    const QString fehler = schuleSchreiben(schulNr.trimmed(), anzAbschnitte);
    if (!fehler.isEmpty())
        return fehler;
    if (!tx.commit())
        return m_connection->lastErrorText();
    // Only after the commit, so the settings don't name a school whose row was not stored.
    if (m_settings)
        m_settings->SchulnrSetzen(schulNr.trimmed().toInt());
    return QString();
}

// Writes the school's own row inside the caller's transaction: updates the row if there is one,
// otherwise inserts it under a new ID. Both ways share the same column and value lists. Returns an
// empty text or the error.
QString TTessilExperte::schuleSchreiben(const QString &schulNr, int anzAbschnitte)
{
    db::Dataset *s = m_kelvSchulen; // positioned on the chosen school
    QString strasse, hausNr;
    // Without a splitting function the whole street text goes into Strassenname and HausNr stays
    // empty.
    if (m_strassenTrenner)
        m_strassenTrenner(feld(s, "Strasse"), strasse, hausNr);
    else
        strasse = feld(s, "Strasse");
    const QString sf = feld(s, "SF");
    QString sfBez, sfKrz;
    // The school form's number is stored in any case; its name and short code stay empty when the
    // catalogue isn't loaded or doesn't know the number.
    if (m_schulformen && m_schulformen->isActive() &&
        m_schulformen->locate(QStringLiteral("schluessel"), sf)) {
        sfBez = feld(m_schulformen, "text");
        sfKrz = feld(m_schulformen, "kuerzel");
    }

    // Column names and values are matched by position alone, 27 of each. A column added, removed
    // or moved here needs the same change in werte, or values land in the wrong columns.
    const QStringList spalten = {QStringLiteral("SchulNr"),
                                 QStringLiteral("Bezeichnung1"),
                                 QStringLiteral("Bezeichnung2"),
                                 QStringLiteral("Bezeichnung3"),
                                 QStringLiteral("Strassenname"),
                                 QStringLiteral("HausNr"),
                                 QStringLiteral("PLZ"),
                                 QStringLiteral("Ort"),
                                 QStringLiteral("Telefon"),
                                 QStringLiteral("Fax"),
                                 QStringLiteral("Email"),
                                 QStringLiteral("Ganztags"),
                                 QStringLiteral("SchulformNr"),
                                 QStringLiteral("SchulformBez"),
                                 QStringLiteral("SchulformKrz"),
                                 QStringLiteral("SchultraegerArt"),
                                 QStringLiteral("SchultraegerNr"),
                                 QStringLiteral("AnzahlAbschnitte"),
                                 QStringLiteral("Schuljahresabschnitts_ID"),
                                 QStringLiteral("AbschnittBez"),
                                 QStringLiteral("BezAbschnitt1"),
                                 QStringLiteral("BezAbschnitt2"),
                                 QStringLiteral("AnzJGS_Jahr"),
                                 QStringLiteral("RefPaedagogikZeigen"),
                                 QStringLiteral("JVAZeigen"),
                                 QStringLiteral("TeamTeaching"),
                                 QStringLiteral("AbiGruppenprozess")};
    // Area code and number are joined without a separator: "0211" and "123456" become
    // "0211123456". Any non-empty Ganztagsbetrieb turns into "+", an empty one into "-".
    const QVariantList werte = {schulNr,
                                feld(s, "ABez1"),
                                feld(s, "ABez2"),
                                feld(s, "ABez3"),
                                strasse,
                                hausNr,
                                feld(s, "PLZ"),
                                feld(s, "Ort"),
                                feld(s, "TelVorw") + feld(s, "Telefon"),
                                feld(s, "FaxVorw") + feld(s, "Fax"),
                                feld(s, "Email"),
                                feld(s, "Ganztagsbetrieb").isEmpty() ? QStringLiteral("-")
                                                                     : QStringLiteral("+"),
                                sf,
                                sfBez,
                                sfKrz,
                                feld(s, "ArtDerTraegerschaft"),
                                feld(s, "SchultraegerNr"),
                                anzAbschnitte,
                                1,
                                QStringLiteral("Halbjahr"),
                                QStringLiteral("1. Hj."),
                                QStringLiteral("2. Hj."),
                                1,
                                QStringLiteral("-"),
                                QStringLiteral("-"),
                                QStringLiteral("-"),
                                QStringLiteral("+")};

    db::ResultSet vorhanden;
    if (!m_connection->select(QStringLiteral("select ID from EigeneSchule"), vorhanden))
        return m_connection->lastErrorText();
    // A row that exists already is overwritten, so the table doesn't get a second school row. Its
    // ID is kept.
    if (!vorhanden.rows.isEmpty()) {
        QStringList sets;
        for (const QString &sp : spalten)
            sets << sp + QStringLiteral("=?");
        // The ID goes last because the placeholder of the where clause follows the 27 of the set
        // list.
        QVariantList p = werte;
        p << vorhanden.rows.first().value(0);
        if (!m_connection->execute(
                QStringLiteral("update EigeneSchule set %1 where ID=?").arg(sets.join(QLatin1Char(','))), p))
            return m_connection->lastErrorText();
        return QString();
    }
    QString fehler;
    const qint64 id = GetNextID(m_connection, QStringLiteral("EigeneSchule"), QStringLiteral("ID"), &fehler);
    // An ID of zero or below counts as failure. If GetNextID() left no text of its own, the
    // connection's last error is returned.
    if (id <= 0)
        return fehler.isEmpty() ? m_connection->lastErrorText() : fehler;
    // Here the ID comes first, matching the column list of the insert.
    QVariantList p{id};
    p << werte;
    // One marker per column and a last one without a comma: 27 columns give 28 markers, the extra
    // one for the ID.
    const QString marken = QStringLiteral("?,").repeated(int(spalten.size())) + QStringLiteral("?");
    if (!m_connection->execute(QStringLiteral("insert into EigeneSchule (ID,%1) values (%2)")
                                   .arg(spalten.join(QLatin1Char(',')), marken),
                               p))
        return m_connection->lastErrorText();
    return QString();
}

// ---------------------------------------------------------------------------------------------

Tfrm_TessilExperte::Tfrm_TessilExperte(db::Connection *connection, db::Dataset *kelvSchulen,
                                       db::Dataset *schulformen, TTessilSettings *settings,
                                       TTessilExperte::TStrassenTrenner strassenTrenner, QWidget *parent)
    : QDialog(parent), m_logik(connection, kelvSchulen, schulformen, settings, std::move(strassenTrenner)),
      m_kelvSchulen(kelvSchulen), m_schulformen(schulformen)
{
    setObjectName(QStringLiteral("Tfrm_TessilExperte"));
    setWindowTitle(QStringLiteral("Einrichten von Tessil-Kelv"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *haupt = new QHBoxLayout(this);
    auto *links = new QVBoxLayout;
    imgBild = new QLabel(this);
    imgBild->setObjectName(QStringLiteral("imgBild"));
    const QDir programm(util::GetExeDir());
    // The first picture found wins, so TESSIL3000.BMP goes before TESSIL2000.BMP. With neither,
    // the label stays blank.
    for (const char *datei : {"TESSIL3000.BMP", "TESSIL2000.BMP"}) {
        const QString pfad = programm.filePath(QString::fromLatin1(datei));
        if (QFileInfo::exists(pfad)) {
            imgBild->setPixmap(QPixmap(pfad));
            break;
        }
    }
    links->addWidget(imgBild);
    auto *titel = new QLabel(QStringLiteral("Tessil-Kelv"), this);
    QFont f = titel->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    titel->setFont(f);
    links->addWidget(titel);
    links->addWidget(new QLabel(QStringLiteral("Ministerium für Schule und Bildung\ndes Landes Kelv"), this));
    links->addStretch();
    haupt->addLayout(links);

    auto *rechts = new QVBoxLayout;
    auto *seite = new QGroupBox(QStringLiteral("Schule einrichten"), this);
    auto *seiteLay = new QVBoxLayout(seite);
    auto *untertitel = new QLabel(
        QStringLiteral("Der Tessil-Assistent hat festgestellt, dass noch keine Schule definiert ist. Bitte "
                       "wählen Sie daher Ihre Schule aus der Liste aus oder geben Sie Ihre Schulnummer ein."),
        seite);
    untertitel->setWordWrap(true);
    seiteLay->addWidget(untertitel);

    auto *form = new QFormLayout;
    ledSchulNr = new QComboBox(seite);
    ledSchulNr->setObjectName(QStringLiteral("ledSchulNr"));
    // A number can be typed as well as picked. NoInsert keeps typed text out of the list, so the
    // list shows only rows from the dataset; whether a typed number exists is checked in
    // Fertigstellen().
    ledSchulNr->setEditable(true);
    ledSchulNr->setInsertPolicy(QComboBox::NoInsert);
    // The five columns must keep the order in which schulListeFuellen() builds its rows.
    m_schulModell = new QStandardItemModel(0, 5, this);
    m_schulModell->setHorizontalHeaderLabels({QStringLiteral("Schulnr."), QStringLiteral("Kurzbez."),
                                              QStringLiteral("PLZ"), QStringLiteral("Ort"),
                                              QStringLiteral("Straße")});
    auto *liste = new QTableView(ledSchulNr);
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->verticalHeader()->hide();
    liste->horizontalHeader()->setStretchLastSection(true);
    liste->setMinimumWidth(640);
    ledSchulNr->setModel(m_schulModell);
    ledSchulNr->setView(liste);
    // The popup shows all five columns, but the edit field takes its text from column 0. That
    // makes currentText() the school number which KurzBez() and Fertigstellen() search for.
    ledSchulNr->setModelColumn(0);
    form->addRow(QStringLiteral("Schul-Nr."), ledSchulNr);
    edKurzBez = new QLineEdit(seite);
    edKurzBez->setObjectName(QStringLiteral("edKurzBez"));
    edKurzBez->setReadOnly(true);
    form->addRow(QString(), edKurzBez);
    edSJBeginn = new QLineEdit(seite);
    edSJBeginn->setObjectName(QStringLiteral("edSJBeginn"));
    edSJBeginn->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edSJBeginn));
    edSJBeginn->setText(QString::number(TTessilExperte::VorgabeSchuljahr()));
    form->addRow(QStringLiteral("Schuljahr"), edSJBeginn);
    cbxAnzAbschnitte = new QComboBox(seite);
    cbxAnzAbschnitte->setObjectName(QStringLiteral("cbxAnzAbschnitte"));
    // btnFertigClick() converts the chosen text with toInt(), so the entries must remain plain
    // numbers.
    cbxAnzAbschnitte->addItems({QStringLiteral("2"), QStringLiteral("4")});
    form->addRow(QStringLiteral("Anz. Abschnitte pro Schuljahr"), cbxAnzAbschnitte);
    seiteLay->addLayout(form);
    seiteLay->addStretch();
    rechts->addWidget(seite);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnFertig = new QPushButton(QStringLiteral("&Fertigstellen"), this);
    btnFertig->setObjectName(QStringLiteral("btnFertig"));
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addWidget(btnFertig);
    knoepfe->addWidget(btnAbbrechen);
    rechts->addLayout(knoepfe);
    haupt->addLayout(rechts, 1);
    resize(760, 360);

    connect(ledSchulNr, &QComboBox::currentTextChanged, this, [this] { ledSchulNrChange(); });
    connect(btnFertig, &QPushButton::clicked, this, [this] { btnFertigClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { btnAbbrechenClick(); });
}

Tfrm_TessilExperte::~Tfrm_TessilExperte() = default;

// A dialog can get several show events, for instance when it is hidden and shown again. The flag
// limits the loading to the first one.
void Tfrm_TessilExperte::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_gezeigt) {
        m_gezeigt = true;
        FormShow();
    }
}

void Tfrm_TessilExperte::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Escape reaches a QDialog through reject(), so it gets the same question as the cancel button.
// The base version isn't called; the dialog ends through done() once the user has agreed.
void Tfrm_TessilExperte::reject()
{
    btnAbbrechenClick();
}

void Tfrm_TessilExperte::FormShow()
{
    // Set here as well, so that a direct call before the dialog is shown doesn't lead to a second
    // load in showEvent().
    m_gezeigt = true;
    // Without a REST handler the datasets are used as they were passed in. The school forms are
    // fetched only if their dataset is a MemTable, as the call needs that type; the cast also
    // yields null for a null pointer.
    if (rest::RESTHandler) {
        if (auto *schulformen = dynamic_cast<db::MemTable *>(m_schulformen))
            rest::RESTHandler->KatalogdatenHolen(QStringLiteral("Schulform"), *schulformen);
        if (m_kelvSchulen)
            rest::RESTHandler->KelvSchulenHolen(*m_kelvSchulen);
    }
    // Has to follow the fetch, since it copies the rows present at this moment into the list.
    schulListeFuellen();
}

void Tfrm_TessilExperte::FormClose()
{
    if (m_kelvSchulen)
        m_kelvSchulen->close();
}

// Rebuilds the list from the dataset and keeps the text already entered. An inactive dataset
// leaves the list empty.
void Tfrm_TessilExperte::schulListeFuellen()
{
    const QString gewaehlt = ledSchulNr->currentText();
    // Clearing and refilling would otherwise fire currentTextChanged and run a lookup for passing
    // states. The block lasts to the end of the function, which is why ledSchulNrChange() is
    // called by hand there.
    QSignalBlocker sperre(ledSchulNr);
    m_schulModell->removeRows(0, m_schulModell->rowCount());
    if (m_kelvSchulen && m_kelvSchulen->isActive()) {
        const int n = m_kelvSchulen->recordCount();
        // The positions are looked up once, not per row. A missing field gives a negative position
        // and thus an empty cell, so the columns stay aligned.
        const int spalten[5] = {m_kelvSchulen->fieldIndex(QStringLiteral("SchulNr")),
                                m_kelvSchulen->fieldIndex(QStringLiteral("KurzBez")),
                                m_kelvSchulen->fieldIndex(QStringLiteral("PLZ")),
                                m_kelvSchulen->fieldIndex(QStringLiteral("Ort")),
                                m_kelvSchulen->fieldIndex(QStringLiteral("Strasse"))};
        for (int r = 0; r < n; ++r) {
            QList<QStandardItem *> zeile;
            for (int s : spalten)
                zeile << new QStandardItem(s >= 0 ? m_kelvSchulen->rowValue(r, s).toString() : QString());
            m_schulModell->appendRow(zeile);
        }
    }
    // QComboBox selects the first row by itself when an empty list is filled, which would look
    // like a chosen school. Resetting the index also clears the edit field, so the remembered text
    // is put back afterwards.
    ledSchulNr->setCurrentIndex(-1);
    ledSchulNr->setEditText(gewaehlt);
    ledSchulNrChange();
}

void Tfrm_TessilExperte::ledSchulNrChange()
{
    // Trimmed as in Fertigstellen(), so the short name shown belongs to the school that would be
    // stored. An unknown or half-typed number empties the field.
    edKurzBez->setText(m_logik.KurzBez(ledSchulNr->currentText().trimmed()));
}

void Tfrm_TessilExperte::btnFertigClick()
{
    const QString fehler = m_logik.Fertigstellen(ledSchulNr->currentText(), edSJBeginn->text(),
                                                 cbxAnzAbschnitte->currentText().toInt());
    // On an error the dialog stays open with its inputs and the dataset still loaded, so the user
    // can correct them and try again.
    if (!fehler.isEmpty()) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    FormClose();
    done(QDialog::Accepted);
}

void Tfrm_TessilExperte::btnAbbrechenClick()
{
    // Nothing has been written before the finish step, so there is nothing to undo.
    if (ui::MessageDialog(
            QStringLiteral("Die Einrichtung von Tessil-Kelv ist noch nicht abgeschlossen\n\rWollen "
                           "Sie wirklich abbrechen?"),
            ui::mtWarning, ui::mbYesNo) != ui::mrYes)
        return;
    FormClose();
    // The caller gets mrAbort as the dialog result and can tell it from Accepted after a finished
    // setup.
    done(mrAbort);
}
