/*
 * Turns double-clicks on certain line edits into a mail or a phone call. An event filter on the
 * application sees the clicks, checks that the field lies inside the watched card and has a listed
 * name, and passes name and text to Doppelklick. That method picks mail or telephone from the
 * table entry and calls the matching replaceable function. An invisible card content owns the
 * filter, so watching ends when that content is destroyed.
 */
#include "mainwindow/card/karteidoppelklicks.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QVariantMap>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelermail.h"
#include "mainwindow/startprozesse.h"

namespace mainwindow {

const QList<TKarteiDoppelklickFeld> &KarteiDoppelklickFelder()
{
    // The guardian page's own e-mail fields come through its compose-window registration below.
    static const QList<TKarteiDoppelklickFeld> felder{
        {"edEMail", "SchuelerMail_"},
        {"edSchulEMail", "SchuelerMail_"},
        {"edAllAdrEMail", "BetriebSMail_"},
        {"edTelefon", nullptr},
        {"edFax", nullptr},
        {"edAllAdrTelefon1", nullptr},
        {"edAllAdrTelefon2", nullptr},
    };
    return felder;
}

namespace {

// Gives 0 when no student is loaded; the mail is still opened with that ID.
qint64 dm1AktuellerSchueler()
{
    if (!DM1 || !DM1->qrySchueler || !DM1->qrySchueler->isActive() || DM1->qrySchueler->isEmpty())
        return 0;
    return DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt();
}

// The pointer leads into the static list of KarteiDoppelklickFelder and therefore stays valid
// after the call.
const TKarteiDoppelklickFeld *feldNamens(const QString &objektName)
{
    for (const TKarteiDoppelklickFeld &f : KarteiDoppelklickFelder())
        if (objektName == QLatin1String(f.objektName))
            return &f;
    return nullptr;
}

} // namespace

TKarteiDoppelklicks::TKarteiDoppelklicks(QObject *parent)
    : QObject(parent), aktuellerSchueler(dm1AktuellerSchueler), emailSenden(KarteiEmailSenden),
      telefonWaehlen(KarteiTelefonWaehlen)
{
}

TKarteiDoppelklicks::~TKarteiDoppelklicks()
{
    // qApp is null once the application object is gone, so it is tested before the filter is taken
    // off.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TKarteiDoppelklicks::Beobachten(QWidget *bereich)
{
    // A second call replaces the watched area; Qt does not install the same filter twice, so a
    // click is still handled once.
    m_bereich = bereich;
    // On the application: fields that a page builds anew later are covered as well.
    if (qApp)
        qApp->installEventFilter(this);
}

// The result says whether the name is listed, not whether a call or mail succeeded. "edTelefon"
// with " 0123 45 " dials "0123 45"; with blanks alone nothing is dialled, yet the result is still
// true.
bool TKarteiDoppelklicks::Doppelklick(const QString &objektName, const QString &text)
{
    const TKarteiDoppelklickFeld *f = feldNamens(objektName);
    if (!f)
        return false;
    if (!f->praefix) {
        // an empty field has nothing to dial
        if (!text.trimmed().isEmpty() && telefonWaehlen)
            telefonWaehlen(text.trimmed());
        return true;
    }
    // An empty e-mail field still opens the mail program, with no recipient.
    if (emailSenden)
        emailSenden({text.trimmed()}, aktuellerSchueler ? aktuellerSchueler() : 0,
                    QString::fromLatin1(f->praefix), objektName == QLatin1String("edSchulEMail"));
    return true;
}

bool TKarteiDoppelklicks::eventFilter(QObject *objekt, QEvent *event)
{
    // The filter sees the events of the whole application, so the cheap type test comes first.
    // m_bereich becomes null by itself when the card is destroyed.
    if (event->type() != QEvent::MouseButtonDblClick || !m_bereich)
        return false;
    auto *feld = qobject_cast<QLineEdit *>(objekt);
    if (!feld || !feldNamens(feld->objectName()) || !m_bereich->isAncestorOf(feld))
        return false;
    Doppelklick(feld->objectName(), feld->text());
    // Returning true consumes the event, so the line edit does not also select a word on the
    // double-click.
    return true;
}

namespace {

// Invisible: it only ties the double-clicks to the card's lifetime.
class TKarteiDoppelklickInhalt : public TKarteiSeitenInhalt
{
public:
    explicit TKarteiDoppelklickInhalt(QWidget *seite) : TKarteiSeitenInhalt(seite)
    {
        setObjectName(QStringLiteral("KarteiDoppelklicks"));
        setVisible(false);
    }
    void Einrichten(TSchuelerKartei &kartei) override { m_doppelklicks.Beobachten(&kartei); }

private:
    TKarteiDoppelklicks m_doppelklicks;
};

// The guardian page asks for the compose window by name with one address.
[[maybe_unused]] const bool erzieherMailRegistriert = [] {
    // Runs during static initialization, so the name is known without a separate set-up call. A
    // missing argument becomes empty text or student ID 0.
    StartDialogRegistrieren(QString::fromLatin1(DlgEMailAnSchueler), [](const QVariantMap &args) {
        return KarteiEmailSenden({args.value(QStringLiteral("Adresse")).toString()},
                                 args.value(QStringLiteral("Schueler_ID")).toLongLong(),
                                 args.value(QStringLiteral("Praefix")).toString());
    });
    return true;
}();

} // namespace

} // namespace mainwindow

TESSIL_KARTEI_SEITE("pnlIndiv1", 99, mainwindow::TKarteiDoppelklickInhalt);
