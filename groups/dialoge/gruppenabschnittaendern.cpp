/*
 * Sets the conference and certificate dates on the main term sections of the selected students,
 * both as a run operation and as the dialog that collects its options. The dialog checks its two
 * switchable dates, packs the term and the valid dates into a string-keyed map and hands that to
 * the engine. The operation parses the same keys again and repeats the check, so it does not rely
 * on the dialog having run. The registrations at the end bind both halves to one action value.
 */
#include "groups/dialoge/gruppenabschnittaendern.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/school/eigeneschule.h"
#include "groups/dialoge/dialoghilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/ops/gruppenhilfen.h"
#include "ui/datumfeld.h"
#include "ui/msgdialog.h"

namespace groups {

QString AbschnittsDatenPruefen(const QDate &konferenz, const QDate &zeugnis)
{
    // One valid date is enough. With a conference date of 2024-01-15 and no certificate date the
    // result is empty, and the operation then writes one column.
    if (!konferenz.isValid() && !zeugnis.isValid())
        return QStringLiteral("Fehlerhafte Datumsangaben");
    return {};
}

TLaufErgebnis Execute_AbschnittAEndern(TGruppenAufruf &aufruf)
{
    // A missing option gives an empty text and therefore an invalid date, so an absent key and an
    // unreadable one both leave their column alone.
    const QDate konf =
        QDate::fromString(aufruf.optionen.value(QStringLiteral("konferenzdatum")).toString(), Qt::ISODate);
    const QDate zeugnis =
        QDate::fromString(aufruf.optionen.value(QStringLiteral("zeugnisdatum")).toString(), Qt::ISODate);
    // Without the option the term of the call applies. An option that is no number becomes 0 and
    // is turned away below.
    const int sja =
        aufruf.optionen.value(QStringLiteral("abschnitt"), aufruf.schuljahresabschnittsId).toInt();
    const QString fehlt = AbschnittsDatenPruefen(konf, zeugnis);
    // If dates and term are both unusable, the date message wins. The return comes before any
    // statement is built.
    if (!fehlt.isEmpty() || sja <= 0) {
        aufruf.lauf.befunde() << (fehlt.isEmpty() ? QStringLiteral("Kein Schuljahresabschnitt gewählt")
                                                  : fehlt);
        return {};
    }
    // Column parts and values grow in step, so the placeholders keep their order. With both dates
    // the values are conference, certificate, student, term for four question marks. The check
    // above guarantees at least one part; otherwise SET would be empty.
    QStringList teile;
    QVariantList werte;
    if (konf.isValid()) {
        teile << QStringLiteral("Konferenzdatum=?");
        werte << konf;
    }
    if (zeugnis.isValid()) {
        teile << QStringLiteral("ZeugnisDatum=?");
        werte << zeugnis;
    }
    const QString sql = QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ") +
                        teile.join(QLatin1Char(',')) +
                        QStringLiteral(" WHERE WechselNr=0 AND Schueler_ID=? AND Schuljahresabschnitts_ID=?");
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm);
    return aufruf.lauf.ueberSchueler(ids, [&](qint64 sid) -> QString {
        hilfe::TSql s(aufruf.lauf.connection());
        // Each student gets a fresh copy of the dates. Appending to the shared list would leave
        // the previous student's IDs in it and shift the placeholders.
        QVariantList w = werte;
        w << sid << sja;
        // An empty text tells the run frame that this student succeeded; otherwise it receives the
        // statement's error.
        return s.exec(sql, w) ? QString() : s.fehler();
    });
}

TFrm_GruppenAbschnittAEndern::TFrm_GruppenAbschnittAEndern(TGruppenAktion *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_GruppenAbschnittAEndern"));
    setWindowTitle(QStringLiteral("Konferenz- und Zeugnis-Datum setzen"));
    auto *form = new QFormLayout;
    ledJahr = new QComboBox(this);
    ledJahr->setObjectName(QStringLiteral("ledJahr"));
    db::Connection *c = engine ? engine->Verbindung() : nullptr;
    dialoghilfe::ListeAusSql(
        ledJahr, c,
        QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr "
                       "desc, Abschnitt desc"),
        {}, false);
    // Only the visible text is replaced. The term ID stays in the item data, which the
    // preselection and btnOKClick go by.
    for (int i = 0; i < ledJahr->count(); ++i)
        if (EigeneSchuleObj)
            ledJahr->setItemText(i, EigeneSchuleObj->SchuljahrAbschnittText(ledJahr->itemData(i).toInt()));
    if (EigeneSchuleObj)
        dialoghilfe::SchluesselSetzen(ledJahr, EigeneSchuleObj->AktAbschnittID());
    form->addRow(QStringLiteral("Jahr"), ledJahr);
    // An empty date leaves its column: each date has its own switch.
    auto datum = [this, form](const char *name, const char *schalter, const QString &caption,
                              QCheckBox *&box) {
        // The helper sets both pointers: box refers straight to the member, while the date field
        // comes back as the return value.
        TDatumFeld *ed = nullptr;
        form->addRow(caption, dialoghilfe::SchalterDatum(this, name, schalter, box, ed));
        return ed;
    };
    edKonfDatum = datum("edKonfDatum", "chbxKonfDatum", QStringLiteral("Konferenz-Datum"), chbxKonfDatum);
    edZeugnisDatum =
        datum("edZeugnisDatum", "chbxZeugnisDatum", QStringLiteral("Zeugnis-Datum"), chbxZeugnisDatum);
    // The promotion-mark and certificate-kind panel stays hidden.
    pnlErgebnis = new QWidget(this);
    pnlErgebnis->setObjectName(QStringLiteral("pnlErgebnis"));
    pnlErgebnis->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    auto *knoepfe = new QDialogButtonBox(this);
    auto *btnOK = knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto *btnAbbrechen = knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(pnlErgebnis);
    lay->addWidget(ProgressBar);
    lay->addWidget(knoepfe);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_GruppenAbschnittAEndern::btnOKClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { done(ui::mrAbort); });
}

QDate TFrm_GruppenAbschnittAEndern::KonferenzDatum() const
{
    return dialoghilfe::SchalterDatumWert(chbxKonfDatum, edKonfDatum);
}

QDate TFrm_GruppenAbschnittAEndern::ZeugnisDatum() const
{
    return dialoghilfe::SchalterDatumWert(chbxZeugnisDatum, edZeugnisDatum);
}

void TFrm_GruppenAbschnittAEndern::btnOKClick()
{
    // A switched-on date that is no whole date is named, before the run writes anything.
    QString fehlt = dialoghilfe::SchalterDatumFehler(chbxKonfDatum, edKonfDatum, QStringLiteral("Konferenz-Datum"));
    if (fehlt.isEmpty())
        fehlt = dialoghilfe::SchalterDatumFehler(chbxZeugnisDatum, edZeugnisDatum, QStringLiteral("Zeugnis-Datum"));
    // The general check comes last, so a switched-on but incomplete date is reported by its own
    // name and not as both dates missing.
    if (fehlt.isEmpty())
        fehlt = AbschnittsDatenPruefen(KonferenzDatum(), ZeugnisDatum());
    if (!fehlt.isEmpty()) {
        ui::MessageDialog(fehlt, ui::mtError, ui::mbOK);
        return;
    }
    const int sja = dialoghilfe::Schluessel(ledJahr).toInt();
    // Invalid dates stay out of the map, which the operation reads as unchanged. The others travel
    // as ISO text because that is the format it parses.
    QVariantMap optionen{{QStringLiteral("abschnitt"), sja}};
    if (KonferenzDatum().isValid())
        optionen.insert(QStringLiteral("konferenzdatum"), KonferenzDatum().toString(Qt::ISODate));
    if (ZeugnisDatum().isValid())
        optionen.insert(QStringLiteral("zeugnisdatum"), ZeugnisDatum().toString(Qt::ISODate));
    if (m_engine)
        m_engine->OperationAusfuehren(TGruppenAktionsArt::gaAbschnittAEndern, optionen, sja);
    ProgressBar->setValue(0);
    done(ui::mrOk);
}

namespace {

TESSIL_GRUPPEN_OPERATION(gaAbschnittAEndern, &Execute_AbschnittAEndern);
TESSIL_GRUPPEN_DIALOG(
    gaAbschnittAEndern, TFrm_GruppenAbschnittAEndern,
    [](TGruppenAktion &engine) -> std::unique_ptr<QWidget> {
        return std::make_unique<TFrm_GruppenAbschnittAEndern>(&engine);
    },
    nullptr);

} // namespace

} // namespace groups
