// The mail merge after a text export: column titles from the field-mapping file, a two-record
// export file merged into a .docx made by python-docx and read back by it, the refused .doc, an
// unreadable template, the cancelled template choice.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "exchange/textexport/feldzuordnung.h"
#include "exchange/textexport/serienbriefstart.h"
#include "masterdata/mailuebergabe.h"
#include "platform/mail/desktopmail.h"
#include "platform/office/serienbriefdaten.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace serienbrief_test {

// Checks the path from exported text to a finished letter: column titles are mapped, text lines
// are split into records, and a template's fields are filled per record. Python subprocesses build
// the template and read the result back, so the merge is judged by an independent reader. The
// fixture redirects the program folder to a temporary one and replaces the URL opener and the
// modal dialogs, collecting what would have been opened, shown or asked. The last two tests need
// no fixture and check the title mapping and the line splitter directly.
const char *kPy = "/usr/bin/python3";

// QProcess::execute gives a negative value when the interpreter cannot be started or crashes, so a
// missing Python counts like a missing module and the caller skips.
bool hatDocx()
{
    return QProcess::execute(QString::fromLatin1(kPy),
                             {QStringLiteral("-c"), QStringLiteral("import docx")}) == 0;
}

// The arguments after the script arrive as sys.argv[1] onwards. A non-zero exit adds a failure
// carrying stderr but does not stop the caller, which still gets whatever was printed. EXPECT is
// needed here because ASSERT cannot be used in a function that returns a value.
QString py(const QString &skript, const QStringList &args)
{
    QProcess p;
    p.start(QString::fromLatin1(kPy), QStringList{QStringLiteral("-c"), skript} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A letter with the simple field form (SName) and the complex one (Vorname), and a plain field.
void vorlageSchreiben(const QString &datei)
{
    // The runs in «» are the visible field results. The merge has to replace them: abschnitte()
    // collects visible text, so a leftover would show up in the comparison.
    py(QStringLiteral(R"(
import sys, docx
from docx.oxml import parse_xml
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
d = docx.Document()
p = d.add_paragraph('Brief an ')
p._p.append(parse_xml('<w:fldSimple %s w:instr=" MERGEFIELD SName "><w:r><w:t>«SName»</w:t></w:r></w:fldSimple>' % W))
p = d.add_paragraph('Vorname: ')
for x in ['<w:r %s><w:fldChar w:fldCharType="begin"/></w:r>',
          '<w:r %s><w:instrText xml:space="preserve"> MERGEFIELD Vorname </w:instrText></w:r>',
          '<w:r %s><w:fldChar w:fldCharType="separate"/></w:r>',
          '<w:r %s><w:t>«Vorname»</w:t></w:r>',
          '<w:r %s><w:fldChar w:fldCharType="end"/></w:r>']:
    p._p.append(parse_xml(x % W))
p = d.add_paragraph('Geboren am ')
p._p.append(parse_xml('<w:fldSimple %s w:instr=" MERGEFIELD Geburtsdatum "><w:r><w:t>«Geburtsdatum»</w:t></w:r></w:fldSimple>' % W))
d.save(sys.argv[1])
)"),
       {datei});
}

// The merged document: per section the text of its paragraphs.
QStringList abschnitte(const QString &docx)
{
    // A section ends at the paragraph that carries a sectPr; the last section's sectPr sits
    // directly in the body, so its paragraphs are appended after the loop. The count is checked
    // against python-docx, and a mismatch exits non-zero, which py() reports. Field instructions
    // stay out because the tag instrText does not end in '}t', and empty paragraphs are dropped.
    const QString out = py(QStringLiteral(R"(
import sys, json, docx
d = docx.Document(sys.argv[1])
secs, cur = [], []
for el in d.element.body.iterchildren():
    if el.tag.endswith('}p'):
        cur.append(''.join(t.text or '' for t in el.iter() if t.tag.endswith('}t')))
        if el.find('.//{http://schemas.openxmlformats.org/wordprocessingml/2006/main}sectPr') is not None:
            secs.append(cur); cur = []
secs.append(cur)
assert len(d.sections) == len(secs), (len(d.sections), len(secs))
print(json.dumps(['|'.join(x for x in s if x) for s in secs]))
)"),
                           {docx});
    QStringList l;
    for (const QJsonValue &v : QJsonDocument::fromJson(out.toUtf8()).array())
        l << v.toString();
    return l;
}

// Bytes go out without line-end translation, so the tests decide on encoding and CR LF themselves.
// Destroying the QFile closes it, so the content is complete when the function returns. A failed
// ASSERT leaves this helper only; the calling test goes on.
void schreiben(const QString &datei, const QByteArray &inhalt)
{
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

class Serienbrief : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The private folder of this run, through the program folder's ADMIN.INI.
        QDir(dir.path()).mkpath(QStringLiteral("prog"));
        // The prog folder has to exist first because opening a file creates no directories. The
        // folders gruppe and privat are named here but not created; the refusal test relies on
        // privat being absent at its end.
        schreiben(dir.filePath(QStringLiteral("prog/ADMIN.INI")),
                  ("[Administration]\r\nGroupDir=" + dir.filePath(QStringLiteral("gruppe")) +
                   "\r\nPrivateDir=" + dir.filePath(QStringLiteral("privat")) + "\r\n")
                      .toUtf8());
        util::SetExeDirOverride(dir.filePath(QStringLiteral("prog")));
        // The setter hands back the previous opener, which TearDown reinstalls. The lambda
        // captures the fixture, so it must not stay installed after the test. Returning true
        // reports the document as opened.
        vorherOeffner = mail::setUrlOpener([this](const QUrl &u) {
            geoeffnet << u;
            return true;
        });
        // A file choice is answered with vorlageAntwort, where an empty string acts as cancel;
        // other requests get mrOk. Caption and start folder are joined with '|' so that one
        // comparison covers both.
        vorherAntwort = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (r.kind == ui::ModalRequest::OpenFileName) {
                gefragt << r.caption + QLatin1Char('|') + r.directory;
                return vorlageAntwort;
            }
            // Dialogs of another class give a null cast: they are still answered with mrOk but
            // leave no trace in meldungen.
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                meldungen << box->Msg();
            return int(ui::mrOk);
        });
    }
    // googletest also runs this after a test stopped at an ASSERT, so opener, answerer and folder
    // override do not leak into later tests.
    void TearDown() override
    {
        mail::setUrlOpener(vorherOeffner);
        ui::setModalAnswerer(vorherAntwort);
        util::SetExeDirOverride(QString());
    }

    QTemporaryDir dir;
    QList<QUrl> geoeffnet;
    QStringList meldungen, gefragt;
    QString vorlageAntwort;
    mail::UrlOpener vorherOeffner;
    ui::ModalAnswerer vorherAntwort;
};

TEST_F(Serienbrief, MappedHeaderNamesTheFieldsAndEachRecordGetsItsCopy)
{
    if (!hatDocx())
        GTEST_SKIP() << "python3-docx fehlt";
    // The export's header through the mapping file, as the text export writes it.
    const QString ini = dir.filePath(QStringLiteral("zuordnung.ini"));
    // Nachname alone is mapped. The other two titles fall back to the display name, which is why
    // the template asks for SName but for plain Vorname and Geburtsdatum.
    schreiben(ini, "[Felderzuordnung]\r\nNachname=SName\r\n");
    const TFeldzuordnung z(ini);
    const QString kopf = QStringList{u'"' + z.SpaltenTitel(QStringLiteral("Nachname")) + u'"',
                                     u'"' + z.SpaltenTitel(QStringLiteral("Vorname")) + u'"',
                                     u'"' + z.SpaltenTitel(QStringLiteral("Geburtsdatum")) + u'"'}
                             .join(u';');
    EXPECT_EQ(kopf, QStringLiteral("\"SName\";\"Vorname\";\"Geburtsdatum\""));
    const QString daten = dir.filePath(QStringLiteral("TessilExport.txt"));
    // The second record holds both quoting cases: the ';' in "Berg; Bär" belongs to the value, and
    // the doubled quotes in the first name collapse, giving Ben "B.". The date is unquoted. The
    // file starts with the UTF-8 mark, which must not become part of the first title, or the field
    // SName would find no column.
    schreiben(daten,
              "\xEF\xBB\xBF" + kopf.toUtf8() +
                  "\r\n\"Adler\";\"Anna\";05.03.2008\r\n\"Berg; Bär\";\"Ben \"\"B.\"\"\";01.01.2009\r\n");
    const QString vorlage = dir.filePath(QStringLiteral("gruppe/WordDoks/Elternbrief.docx"));
    QDir().mkpath(QFileInfo(vorlage).absolutePath());
    vorlageSchreiben(vorlage);

    vorlageAntwort = vorlage;
    ASSERT_TRUE(SerienbriefNachExportStarten(nullptr, daten, QStringLiteral(";"), QStringLiteral("\"")))
        << meldungen.join(u'\n').toStdString();
    EXPECT_EQ(gefragt, QStringList{QStringLiteral("Serienbriefvorlage auswählen|") +
                                   dir.filePath(QStringLiteral("gruppe/WordDoks"))});
    // Fatal, because first() must not be called on an empty list.
    ASSERT_EQ(geoeffnet.size(), 1);
    const QString ziel = geoeffnet.first().toLocalFile();
    // The target name is Serienbrief_ plus the template's base name, placed in the PrivateDir of
    // the ADMIN.INI.
    EXPECT_EQ(ziel, dir.filePath(QStringLiteral("privat/Serienbrief_Elternbrief.docx")));
    EXPECT_EQ(
        abschnitte(ziel),
        (QStringList{QString::fromUtf8("Brief an Adler|Vorname: Anna|Geboren am 05.03.2008"),
                     QString::fromUtf8("Brief an Berg; Bär|Vorname: Ben \"B.\"|Geboren am 01.01.2009")}));
    EXPECT_TRUE(meldungen.isEmpty());

    // A second merge keeps the first document.
    ASSERT_TRUE(WordSerienbriefStarten(daten, vorlage));
    // Serienbrief_Elternbrief.docx is already there, so the new document gets a 1 after its base
    // name.
    ASSERT_EQ(geoeffnet.size(), 2);
    EXPECT_EQ(geoeffnet.at(1).toLocalFile(),
              dir.filePath(QStringLiteral("privat/Serienbrief_Elternbrief1.docx")));
    EXPECT_TRUE(QFile::exists(ziel));
}

TEST_F(Serienbrief, DocTemplateUnreadableTemplateAndCancelStartNothing)
{
    const QString daten = dir.filePath(QStringLiteral("export.txt"));
    schreiben(daten, "Nachname\r\nAdler\r\n");
    // The file exists and its extension is in capitals, so absence cannot be the reason for the
    // refusal and the spelling .DOC is covered too.
    const QString doc = dir.filePath(QStringLiteral("Brief.DOC"));
    schreiben(doc, "alt");
    EXPECT_FALSE(WordSerienbriefStarten(daten, doc));
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.at(0).contains(QStringLiteral(".docx"))) << meldungen.at(0).toStdString();

    // A .docx is a zip archive, so this text gets past the extension and fails on opening.
    const QString kaputt = dir.filePath(QStringLiteral("kaputt.docx"));
    schreiben(kaputt, "kein zip");
    EXPECT_FALSE(WordSerienbriefStarten(daten, kaputt));
    ASSERT_EQ(meldungen.size(), 2);
    EXPECT_TRUE(
        meldungen.at(1).startsWith(QStringLiteral("Fehler beim Öffnen des Dokumentes \"") + kaputt + "\": "))
        << meldungen.at(1).toStdString();
    EXPECT_GT(meldungen.at(1).size(),
              (QStringLiteral("Fehler beim Öffnen des Dokumentes \"") + kaputt + "\": ").size())
        << "with the reason";

    // Cancelling is silent: one question is recorded, the message count stays at the two from the
    // refusals, and nothing was opened in any of the three attempts.
    vorlageAntwort.clear();
    EXPECT_FALSE(SerienbriefNachExportStarten(nullptr, daten, QStringLiteral(";"), QStringLiteral("\"")));
    EXPECT_EQ(gefragt.size(), 1);
    EXPECT_EQ(meldungen.size(), 2);
    EXPECT_TRUE(geoeffnet.isEmpty());
    EXPECT_TRUE(QFile::exists(daten)) << "the export stays";
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("privat"))).exists()) << "nothing written";
}

TEST(Feldzuordnung, TitleFromTheSectionElseTheDisplayName)
{
    QTemporaryDir dir;
    const QString mit = dir.filePath(QStringLiteral("mit.ini")),
                  ohne = dir.filePath(QStringLiteral("ohne.ini"));
    // Vorname stands in a foreign section and must be ignored there: its title stays Vorname and
    // does not become X.
    schreiben(mit,
              "[Andere]\r\nVorname=X\r\n[Felderzuordnung]\r\nNachname=SName\r\nGeburtsdatum=SGebDat\r\n");
    schreiben(ohne, "[Andere]\r\nNachname=X\r\n");
    struct Fall
    {
        QString datei;
        const char *anzeige, *titel;
    };
    // The cases cover a key in different case, a name missing from the section, a file without the
    // section, a missing file and an empty file name. The lookups that find no entry return the
    // display name.
    for (const Fall &f :
         {Fall{mit, "Nachname", "SName"}, Fall{mit, "nachname", "SName"}, Fall{mit, "Vorname", "Vorname"},
          Fall{mit, "Geburtsdatum", "SGebDat"}, Fall{ohne, "Nachname", "Nachname"},
          Fall{dir.filePath("fehlt.ini"), "Nachname", "Nachname"}, Fall{QString(), "Nachname", "Nachname"}}) {
        EXPECT_EQ(TFeldzuordnung(f.datei).SpaltenTitel(QString::fromUtf8(f.anzeige)),
                  QString::fromUtf8(f.titel))
            << f.anzeige;
        EXPECT_EQ(SpaltenTitel(f.datei, QString::fromUtf8(f.anzeige)), QString::fromUtf8(f.titel));
    }
    const QString hilfe = FeldzuordnungHilfeText();
    for (const char *teil : {"[Felderzuordnung]", "Beispiel:", "Nachname=SName", "Vorname=SVorname",
                             "Geburtsdatum=SGebDat", "<FeldBezeichnung aus Tessil-Exportdatei>"})
        EXPECT_TRUE(hilfe.contains(QString::fromUtf8(teil))) << teil;
}

TEST(SerienbriefDaten, LinesSplitOutsideDelimiters)
{
    struct Fall
    {
        const char *zeile, *trenner, *begrenzer;
        QStringList felder;
    };
    // An empty field after the last separator counts: a;; gives three fields, and an empty line
    // gives one empty field. Doubled delimiters inside a value become single ones, as in sag
    // "hallo". With an empty delimiter, as in the tab case, the separator alone decides.
    const Fall faelle[] = {
        {"\"a\";\"b\";3", ";", "\"", {"a", "b", "3"}},
        {"\"a;b\";c", ";", "\"", {"a;b", "c"}},
        {"\"sag \"\"hallo\"\"\";x", ";", "\"", {"sag \"hallo\"", "x"}},
        {"a;;", ";", "\"", {"a", "", ""}},
        {"a\tb c\t", "\t", "", {"a", "b c", ""}},
        {"'x'|y", "|", "'", {"x", "y"}},
        {"", ";", "\"", {""}},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(office::TextZeileTeilen(QString::fromUtf8(f.zeile), QString::fromUtf8(f.trenner),
                                          QString::fromUtf8(f.begrenzer)),
                  f.felder)
            << f.zeile;

    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("w.txt"));
    // Windows-1252 without a mark, a short record padded, an empty line skipped.
    schreiben(datei, "Name\tOrt\r\nM\xFCller\r\n\r\nB\tK\xF6ln\r\n");
    office::TSerienbriefDaten d;
    // Of the three lines after the header two become records. Müller has no place, so the record
    // is filled with an empty string up to the two header columns.
    ASSERT_TRUE(office::SerienbriefDatenLesen(datei, QStringLiteral("\t"), QString(), d));
    EXPECT_EQ(d.Felder, (QStringList{"Name", "Ort"}));
    ASSERT_EQ(d.Datensaetze.size(), 2);
    EXPECT_EQ(d.Datensaetze.at(0), (QStringList{QString::fromUtf8("Müller"), QString()}));
    EXPECT_EQ(d.Datensaetze.at(1), (QStringList{"B", QString::fromUtf8("Köln")}));
    QString fehler;
    // The error text comes back through an optional last argument, which the successful call above
    // leaves out.
    EXPECT_FALSE(office::SerienbriefDatenLesen(dir.filePath(QStringLiteral("fehlt.txt")), QStringLiteral(";"),
                                               QString(), d, &fehler));
    EXPECT_FALSE(fehler.isEmpty());
}

} // namespace serienbrief_test
