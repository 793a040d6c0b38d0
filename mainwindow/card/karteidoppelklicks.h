#pragma once

// Double-clicks on the card's e-mail and telephone fields: an e-mail field opens a mail to the
// address it shows (with the student's ID and the field's file prefix), a telephone field dials
// its number with the settings' prefix. The fields are known by their object names, so fields of
// card pages built later get the handlers without further code.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace mainwindow {

struct TKarteiDoppelklickFeld
{
    const char *objektName;
    const char *praefix; // nullptr: a telephone field
};

// The e-mail and telephone fields of the card, by object name.
const QList<TKarteiDoppelklickFeld> &KarteiDoppelklickFelder();

class TKarteiDoppelklicks : public QObject
{
    Q_OBJECT
public:
    explicit TKarteiDoppelklicks(QObject *parent = nullptr);
    ~TKarteiDoppelklicks() override;

    // Watches the named fields below `bereich` (its pages may rebuild them at any time).
    void Beobachten(QWidget *bereich);

    // Defaults: DM1's current student, KarteiEmailSenden and KarteiTelefonWaehlen.
    std::function<qint64()> aktuellerSchueler;
    // Addresses, student, file prefix, and whether it is the school address (blind copies).
    std::function<bool(const QStringList &, qint64, const QString &, bool schulMail)> emailSenden;
    std::function<bool(const QString &)> telefonWaehlen;

    // What a double-click on that field does; false when the field is none of the card's.
    bool Doppelklick(const QString &objektName, const QString &text);

protected:
    bool eventFilter(QObject *objekt, QEvent *event) override;

private:
    QPointer<QWidget> m_bereich;
};

} // namespace mainwindow
