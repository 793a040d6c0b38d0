/*
 * Hands mails and merged letters to the programs of the desktop. Address lists, key/value messages
 * and the mail wrapper's handler come together in MAPINachrichtSenden, which checks the addresses
 * and then uses xdg-email for attachments or a mailto: link; MailtoAufrufen opens such a link
 * directly. The mail merge fills a template from a text file, stores the result under a new name
 * and opens it. Starting and finding programs goes through two replaceable functions shared by the
 * whole process.
 */
#include "masterdata/mailuebergabe.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "core/util/fileutils.h"
#include "core/util/installpaths.h"
#include "platform/mail/desktopmail.h"
#include "platform/office/mailmerge.h"
#include "platform/office/serienbriefdaten.h"
#include "signin/skrivowrapper.h"
#include "ui/msgdialog.h"

namespace {

// A static inside the function is created on first use, so it does not depend on the order in
// which source files are initialised. An empty function means the real program start.
TProgrammStarter &starter()
{
    static TProgrammStarter s;
    return s;
}

TProgrammSucher &sucher()
{
    static TProgrammSucher s;
    return s;
}

bool starten(const QString &program, const QStringList &args)
{
    if (starter())
        return starter()(program, args);
    // Detached, so the mail program can outlive this process. The result tells that the program
    // started, not that a mail was sent.
    return QProcess::startDetached(program, args);
}

QString finden(const QString &name)
{
    if (sucher())
        return sucher()(name);
    return QStandardPaths::findExecutable(name);
}

// Values of "key0", "key1", ... up to the first number without a value.
QStringList nummerierte(const TMapiWerte &werte, const QString &key)
{
    // With "to0", "to1" and "to3" the result has two values, because the missing "to2" ends the
    // walk. Senders must therefore number without gaps from 0.
    QStringList out;
    for (int i = 0;; ++i) {
        const QString k = key + QString::number(i);
        QString v;
        bool found = false;
        for (const auto &p : werte)
            if (p.first == k) {
                v = p.second;
                found = true;
                break;
            }
        if (!found || v.isEmpty())
            break;
        out << v;
    }
    return out;
}

// The first pair with the key wins. A missing key and an empty value look the same to the caller.
QString wert(const TMapiWerte &werte, const QString &key)
{
    for (const auto &p : werte)
        if (p.first == key)
            return p.second;
    return {};
}

// One bad address refuses the whole hand-over; the bad ones are named together in a single
// message.
bool adressenPruefen(const QStringList &adressen)
{
    const QStringList bad = mail::InvalidMailAddresses(adressen);
    if (bad.isEmpty())
        return true;
    ui::MessageDialog(QStringLiteral("Ungültige E-Mail-Adresse: %1").arg(bad.join(QStringLiteral(", "))),
                      ui::mtError, ui::mbOK);
    return false;
}

// The wrapper's route without SMTP ends here.
const bool registered = [] {
    // Runs while the program's static objects are initialised. The bool exists only so that this
    // registration has an initialiser to run in.
    TSkrivoWrapper::setDesktopMailHandler([](const TDesktopMail &m, QString *error) {
        TMapiWerte w;
        int n = 0;
        for (const QString &r : m.Recipients)
            w << qMakePair((m.UseBCC ? QStringLiteral("bcc%1") : QStringLiteral("to%1")).arg(n++),
                           r.trimmed());
        if (!m.Subject.isEmpty())
            w << qMakePair(QStringLiteral("subject"), m.Subject);
        if (!m.Body.isEmpty())
            w << qMakePair(QStringLiteral("body"), m.Body);
        // Attachments are numbered from 0 again, as nummerierte looks for "attachment0" first.
        n = 0;
        for (const QString &a : m.Attachments)
            w << qMakePair(QStringLiteral("attachment%1").arg(n++), a);
        // Success is the value 0, so the result must be compared and not used as a truth value.
        const bool ok = MAPINachrichtSenden(nullptr, w) == kMapiErfolg;
        if (!ok && error)
            *error = QStringLiteral("Die E-Mail konnte nicht an das E-Mail-Programm übergeben werden.");
        return ok;
    });
    return true;
}();

} // namespace

// Returns the previous function, so a test can put it back; setting an empty one restores the real
// program start.
TProgrammStarter setProgrammStarter(TProgrammStarter s)
{
    TProgrammStarter before = std::move(starter());
    starter() = std::move(s);
    return before;
}

// Works like setProgrammStarter; an empty function restores the search in the executable path.
TProgrammSucher setProgrammSucher(TProgrammSucher f)
{
    TProgrammSucher before = std::move(sucher());
    sucher() = std::move(f);
    return before;
}

// Accepts commas and semicolons alike: "a, b;;c" becomes a, b and c. The copy is needed because
// replace changes the string it is called on.
bool MailtoAufrufen(const QString &Adressen)
{
    QStringList list;
    for (const QString &a :
         QString(Adressen).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';')))
        if (!a.trimmed().isEmpty())
            list << a.trimmed();
    if (!adressenPruefen(list))
        return false;
    if (!mail::openUrl(mail::MailtoUrl(list, {}, {}, QString(), QString()))) {
        ui::MessageDialog(QStringLiteral("Das E-Mail-Programm konnte nicht geöffnet werden."), ui::mtError,
                          ui::mbOK);
        return false;
    }
    return true;
}

int MAPIAdressenSenden(QWidget *Parent, const QString &Liste, QChar Trenner, bool BlindKopie)
{
    TMapiWerte w;
    QStringList seen;
    for (const QString &raw : Liste.split(Trenner)) {
        const QString a = raw.trimmed();
        // Numbers come from seen.size(), so blanks and repeated addresses use none and the keys
        // stay without gaps. With ';' as separator, "A; a;;B" gives A number 0 and B number 1.
        if (a.isEmpty() || seen.contains(a, Qt::CaseInsensitive))
            continue;
        w << qMakePair((BlindKopie ? QStringLiteral("bcc%1") : QStringLiteral("to%1")).arg(seen.size()), a);
        seen << a;
    }
    return MAPINachrichtSenden(Parent, w);
}

// Success means that a program took the mail over; whether the user sends it is not known here.
int MAPINachrichtSenden(QWidget *Parent, const TMapiWerte &Werte)
{
    Q_UNUSED(Parent);
    const QStringList to = nummerierte(Werte, QStringLiteral("to"));
    const QStringList cc = nummerierte(Werte, QStringLiteral("cc"));
    const QStringList bcc = nummerierte(Werte, QStringLiteral("bcc"));
    const QStringList anhaenge = nummerierte(Werte, QStringLiteral("attachment"));
    const QString subject = wert(Werte, QStringLiteral("subject"));
    const QString body = wert(Werte, QStringLiteral("body"));
    // Checked before anything is started, so a refused mail leaves no half-filled window behind.
    if (!adressenPruefen(to + cc + bcc))
        return kMapiFehler;

    if (!anhaenge.isEmpty()) {
        const QString xdg = finden(QStringLiteral("xdg-email"));
        if (!xdg.isEmpty()) {
            // Options come first and the plain recipients last, as xdg-email takes them as
            // positional arguments.
            QStringList args{QStringLiteral("--utf8")};
            for (const QString &a : cc)
                args << QStringLiteral("--cc") << a;
            for (const QString &a : bcc)
                args << QStringLiteral("--bcc") << a;
            if (!subject.isEmpty())
                args << QStringLiteral("--subject") << subject;
            if (!body.isEmpty())
                args << QStringLiteral("--body") << body;
            // Absolute paths, because the started program need not resolve relative ones against
            // the same folder.
            for (const QString &f : anhaenge)
                args << QStringLiteral("--attach") << QFileInfo(f).absoluteFilePath();
            args << to;
            // A failed start ends with an error; the link below is used only where xdg-email is
            // not found or no file is attached.
            if (starten(xdg, args))
                return kMapiErfolg;
            ui::MessageDialog(QStringLiteral("Das E-Mail-Programm konnte nicht geöffnet werden."),
                              ui::mtError, ui::mbOK);
            return kMapiFehler;
        }
        // A mailto: link cannot carry files: the user attaches them by hand.
        ui::MessageDialog(QStringLiteral("Bitte hängen Sie diese Dateien im E-Mail-Programm selbst an:\n%1")
                              .arg(anhaenge.join(QLatin1Char('\n'))),
                          ui::mtInformation, ui::mbOK);
    }
    if (!mail::openUrl(mail::MailtoUrl(to, cc, bcc, subject, body))) {
        ui::MessageDialog(QStringLiteral("Das E-Mail-Programm konnte nicht geöffnet werden."), ui::mtError,
                          ui::mbOK);
        return kMapiFehler;
    }
    return kMapiErfolg;
}

namespace mailuebergabe_detail {

// The path is made absolute first, because a file link needs a full path.
bool dokumentOeffnen(const QString &datei)
{
    if (mail::openUrl(QUrl::fromLocalFile(QFileInfo(datei).absoluteFilePath())))
        return true;
    ui::MessageDialog(QStringLiteral("Fehler beim Öffnen des Dokumentes \"%1\": %2")
                          .arg(datei, QStringLiteral("Kein Programm zum Öffnen gefunden")),
                      ui::mtError, ui::mbOK);
    return false;
}

} // namespace mailuebergabe_detail

// Each step reports its own failure and ends the run. Without a template and without a data source
// there is nothing to open, which counts as success.
bool WordSerienbriefStarten(const QString &Datenquelle, const QString &Vorlage, const QString &Trennzeichen,
                            const QString &Begrenzer)
{
    using mailuebergabe_detail::dokumentOeffnen;
    // Without a word processor to automate, the merge is done here: the template's merge fields are
    // filled from the text file, one copy per record, and the result opens with the desktop's program.
    if (Vorlage.isEmpty())
        return Datenquelle.isEmpty() || dokumentOeffnen(Datenquelle);
    // Sorted out before loading, so the user gets advice for the old format instead of a general
    // load error.
    if (QFileInfo(Vorlage).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0) {
        ui::MessageDialog(
            QStringLiteral("Die Vorlage \"%1\" ist im alten Word-Format (.doc) gespeichert. Bitte "
                           "speichern Sie sie im Word-Programm als .docx-Dokument und wählen Sie "
                           "diese Datei.")
                .arg(Vorlage),
            ui::mtError, ui::mbOK);
        return false;
    }
    office::TSerienbriefVorlage vorlage;
    if (!vorlage.Laden(Vorlage)) {
        ui::MessageDialog(
            QStringLiteral("Fehler beim Öffnen des Dokumentes \"%1\": %2").arg(Vorlage, vorlage.Fehler()),
            ui::mtError, ui::mbOK);
        return false;
    }
    // A template alone opens unmerged; it has been loaded by then, so an unreadable one is
    // reported before this point.
    if (Datenquelle.isEmpty())
        return dokumentOeffnen(Vorlage);
    office::TSerienbriefDaten daten;
    QString fehler;
    if (!office::SerienbriefDatenLesen(Datenquelle, Trennzeichen, Begrenzer, daten, &fehler)) {
        ui::MessageDialog(
            QStringLiteral("Fehler beim Öffnen des Dokumentes \"%1\": %2").arg(Datenquelle, fehler),
            ui::mtError, ui::mbOK);
        return false;
    }
    const QString ordner = util::GetPrivateDir();
    if (!QDir().mkpath(ordner)) {
        ui::MessageDialog(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(ordner),
                          ui::mtError, ui::mbOK);
        return false;
    }
    // A new name keeps earlier results, which may still be open in another program. The template
    // "Brief.2.docx" leads to a name beginning with "Serienbrief_Brief.2", since completeBaseName
    // cuts only the last suffix.
    const QString ziel = GetUniqueFileName(
        QDir(ordner).filePath(QStringLiteral("Serienbrief_") + QFileInfo(Vorlage).completeBaseName()),
        QStringLiteral(".docx"), false);
    if (!vorlage.Erzeugen(daten, ziel)) {
        ui::MessageDialog(
            QStringLiteral("Der Serienbrief konnte nicht erzeugt werden: %1").arg(vorlage.Fehler()),
            ui::mtError, ui::mbOK);
        return false;
    }
    return dokumentOeffnen(ziel);
}
