/*
 * Holds the German wording of the course-choice rules and looks it up by rule code. setSchulform
 * picks one of two string tables and hands it row by row to add, which turns a row into a record
 * in FMessages and notes the position of its code in m_erste. GetMessageText goes from code to
 * position to record, so it answers from the table loaded last. FMessages and m_erste must change
 * together, because a position means something only for the current content of the list. The
 * object itself is created and released through two free functions that share one global pointer.
 */
#include "upperschool/farelmessenger.h"

#include <QStringList>

namespace upperschool {

// Null until createFarelMessenger has run, and null again after destroyFarelMessenger. Code that
// reads the pointer directly has to allow for both states, whereas createFarelMessenger returns an
// object in either case.
TFarelMessenger *FarelMessenger = nullptr;

// Returns the one shared messenger and builds it on the first call. Later calls hand back the same
// object, so a school type set through one pointer is in force for everyone who holds it. The
// caller does not own the result: it is released through destroyFarelMessenger and must not be
// deleted directly, or the global pointer would keep the address of a dead object.
TFarelMessenger *createFarelMessenger()
{
    // Without this test a second call would replace the object. The first one would leak, and
    // holders of the earlier pointer would go on using a messenger that no longer follows
    // setSchulform calls made on the new one.
    if (!FarelMessenger)
        FarelMessenger = new TFarelMessenger;
    return FarelMessenger;
}

// Ends the life of the shared messenger. Pointers obtained earlier from createFarelMessenger are
// invalid afterwards and have to be fetched again. The next create call builds a new object, so
// the table chosen on the old one is lost with it and the school type has to be set anew.
void destroyFarelMessenger()
{
    // Deleting a null pointer does nothing in C++, so this function may be called twice, or
    // without a messenger ever having been created.
    delete FarelMessenger;
    // The reset lets createFarelMessenger see that the object is gone. With the old address left
    // in place, its null test would fail and it would return freed memory, and a second destroy
    // call would delete the same object twice.
    FarelMessenger = nullptr;
}

namespace {

// code|group|phase|text|sort; the phase letter is not kept.
const char *const kZeilenWB[] = {
    "D_1|B|E|Deutsch muss in EF.1 und EF.2 schriftlich belegt werden.|100",
    "FS_1|B|E|In EF.1 und EF.2 muss eine Fremdsprache belegt werden.|120",
    "FS_2|B|E|In EF.1 und EF.2 muss eine Fremdsprache schriftlich belegt werden.|140",
    "FS_3|B|E|Wurde bisher keine 2. Fremdsprache nachgewiesen, muss in EF.1 und EF.2 eine neu einsetzende "
    "Fremdsprache belegt werden.|160",
    "FS_4|I|E|Wurde bisher keine 2. Fremdsprache abschließend nachgewiesen, muss eine neu einsetzende "
    "Fremdsprache spätestens beginnend in Q1.1 belegt werden (oder nur FHR möglich).|180",
    "GW_1|B|E|In EF.1 und EF.2 muss eine Gesellschaftswissenschaft belegt werden.|200",
    "GW_2|B|E|In EF.1 und EF.2 muss eine Gesellschaftswissenschaft schriftlich belegt werden.|300",
    "RE_1|I|E|Religionslehre kann in EF.1 und EF.2 belegt werden; in der Qualifikationsphase ersetzt sie "
    "eine "
    "Gesellschaftswissenschaft nur zusammen mit zwei aufeinanderfolgenden Kursen einer "
    "Gesellschaftswissenschaft.|380",
    "M_1|B|E|Mathematik muss in EF.1 und EF.2 schriftlich belegt werden.|400",
    "NW_1|B|E|In EF.1 und EF.2 muss eine Naturwissenschaft belegt werden.|500",
    "NW_2|B|E|In EF.1 und EF.2 muss eine Naturwissenschaft schriftlich belegt werden.|600",
    "VF_1|B|E|In EF.1 und EF.2 können je Halbjahr höchstens zwei Vertiefungskurse belegt werden.|700",
    "ANZ_1_KL|B|E|In EF.1 und EF.2 müssen jeweils mindestens 7 Fächer/Kurse belegt werden. Bei der "
    "Kurszählung "
    "werden Vertiefungskurse nicht mitgezählt.|800",
    "ANZ_1_AG|B|E|In EF.1 und EF.2 müssen jeweils mindestens 5 Fächer/Kurse belegt werden. Bei der "
    "Kurszählung "
    "werden Vertiefungskurse nicht mitgezählt.|800",
    "ANZ_2_KL|B|E|In EF.1 und EF.2 müssen jeweils mindestens 30 Kursstunden belegt werden. Dabei können "
    "maximal "
    "zwei Vertiefungskurse gewählt werden.|900",
    "ANZ_2_AG|B|E|In EF.1 und EF.2 müssen jeweils mindestens 20 Kursstunden belegt werden. Dabei können "
    "maximal "
    "zwei Vertiefungskurse gewählt werden.|900",
    "D_10|B|G|Deutsch muss von EF.1 bis Q2.2 belegt werden.|100",
    "D_11|B|G|Deutsch als 3. Abiturfach muss von Q1.1 bis Q2.2 schriftlich belegt werden.|110",
    "D_12|B|G|Deutsch als 4. Abiturfach muss von Q1.1 bis Q2.1 schriftlich belegt werden.|120",
    "D_13|S|G|Deutsch muss von Q1.1 bis Q1.2 schriftlich belegt werden.|130",
    "FS_10|B|G|Eine Fremdsprache muss von Q1.1 bis Q2.2 durchgehend belegt werden.|200",
    "FS_11|B|G|Eine neu einsetzende Fremdsprache darf nicht als Leistungskurs belegt werden.|210",
    "FS_12|B|G|Eine Fremdsprache als 3. Abiturfach muss von Q1.1 bis Q2.2 schriftlich belegt werden.|220",
    "FS_13|B|G|Eine Fremdsprache als 4. Abiturfach muss von Q1.1 bis Q2.1 schriftlich belegt werden.|230",
    "FS_14|S|G|Die erste Fremdsprache muss von Q1.1 bis Q1.2 schriftlich belegt werden, wenn sie kein "
    "Abiturfach ist.|240",
    "FS_15|B|G|Wurde bisher keine 2. Fremdsprache nachgewiesen, muss eine weitere Fremdsprache in "
    "aufeinanderfolgenden Halbjahren mit zusammen mindestens 12 Wochenstunden belegt werden, spätestens ab "
    "Q1.1.|250",
    "FS_16|B|G|Eine neu einsetzende Fremdsprache muss von ihrem Beginn bis Q2.2 durchgehend belegt "
    "werden.|260",
    "ANZ_AGF1_A|B|G|Im Aufgabenfeld I müssen mindestens zwei Fächer (Deutsch, Fremdsprachen, Kunst oder "
    "Musik) "
    "von Q1.1 bis Q2.2 belegt werden.|300",
    "ANZ_AGF1_B|B|G|Eines der von Q1.1 bis Q2.2 belegten Fächer des Aufgabenfeldes I muss von Q1.1 bis Q2.1 "
    "schriftlich belegt werden.|310",
    "ABI_10|B|G|Das Fach \"%s\" kann nicht Abiturfach sein, da es nicht in der E-Phase belegt wurde.|400",
    "SW_RE_10|B|G|Eine Gesellschaftswissenschaft muss von Q1.1 bis Q2.2 durchgehend belegt werden ODER In "
    "einer "
    "Gesellschaftswissenschaft und in Religionslehre müssen in der Q-Phase je zwei Kurse in zwei aufeinander "
    "folgenden Semestern belegt werden.|500",
    "SW_RE_11|B|G|Eine Gesellschaftswissenschaft oder Religionslehre muss von Q1.1 bis Q2.2 durchgehend und "
    "von "
    "Q1.1 bis Q2.1 schriftlich belegt werden.|510",
    "SW_RE_12|B|G|Ein Fach des Aufgabenfeldes II oder Religionslehre muss von Q1.1 bis Q2.2 belegt und von "
    "Q1.1 "
    "bis Q2.1 schriftlich belegt werden.|520",
    "M_10|B|G|Mathematik muss von Q1.1 bis Q2.2 belegt werden.|600",
    "M_11|B|G|Mathematik als 3. Abiturfach muss von Q1.1 bis Q2.2 schriftlich belegt werden.|610",
    "M_12|B|G|Mathematik als 4. Abiturfach muss von Q1.1 bis Q2.1 schriftlich belegt werden.|620",
    "M_13|S|G|Mathematik muss von Q1.1 bis Q1.2 schriftlich belegt werden.|630",
    "NW_10|B|G|Eine Naturwissenschaft muss in der Qualifikationsphase in wenigstens zwei "
    "aufeinanderfolgenden "
    "Halbjahren belegt werden.|700",
    "M_NW_10|B|G|Mathematik oder eine Naturwissenschaft muss von Q1.1 bis Q2.2 belegt und von Q1.1 bis Q2.1 "
    "schriftlich belegt werden.|800",
    "PF_10|B|G|Projektkurse können nicht in EF.1 oder EF.2 belegt werden.|1300",
    "PF_13|B|G|Das Leitfach eines Projektkurses muss in Q1.1 und Q1.2 belegt sein; bei einem Projektkurs in "
    "Q2.1 "
    "und Q2.2 genügt das Leitfach in Q2.1 und Q2.2.|1340",
    "PF_14|B|G|Ein Projektkurs muss in zwei aufeinanderfolgenden Halbjahren der Qualifikationsphase belegt "
    "werden "
    "(Q1.1 und Q1.2, Q1.2 und Q2.1 oder Q2.1 und Q2.2).|1350",
    "PF_LEITFACH|B|G|Der Projetkurs \"%s\" hat kein 1. Leitfach|1320",
    "LK_10|B|G|In der Qualifikationsphase müssen zwei Fächer von Q1.1 bis Q2.2 durchgehend in "
    "Leistungskursen "
    "belegt werden.|1100",
    "LK_11|B|G|Es dürfen nicht mehr als zwei Fächer als Leistungskurse belegt werden.|1100",
    "GKS_10_KL|B|G|In der Qualifikationsphase sind pro Halbjahr mindestens 5 Fächer in Grundkursen zu "
    "wählen. Bei "
    "der Kurszählung werden Vertiefungskurse nicht mitgezählt.|1110",
    "GKS_11_KL|B|E|In der Qualifikationsphase müssen durchschnittlich 30 WStd belegt werden und die "
    "durchschnittliche WStd-Zahl 30 darf in einem Semester um höchstens zwei Stunden unterschritten "
    "werden|1120",
    "GKS_10_AG|B|G|In der Qualifikationsphase sind pro Halbjahr mindestens 3 Fächer in Grundkursen zu "
    "wählen. Bei "
    "der Kurszählung werden Vertiefungskurse nicht mitgezählt.|1130",
    "GKS_11_AG|B|E|In der Qualifikationsphase müssen durchschnittlich 20 WStd. belegt werden und die "
    "durchschnittliche WStd-Zahl 20 darf in einem Semester um höchstens zwei Stunden unterschritten "
    "werden.|1140",
    "VF_10|B|G|In der Qualifikationsphase können je Halbjahr höchstens zwei Vertiefungskurse belegt "
    "werden.|1200",
    "ANZ_KL_1|B|G|In der Qualifikationsphase müssen zwischen 28 und 34 anrechenbare Kurse belegt werden. "
    "Dabei "
    "werden Vertiefungskurse nicht mitgezählt.|1250",
    "ANZ_KL_2|I|G|In der Qualifikationsphase wurden mehr als 34 Kurse belegt, es können aber nur max. 34 "
    "Kurse "
    "gewertet werden (Vertiefungskurse werden nicht mitgezählt).|1260",
    "ANZ_AG_1|B|G|In der Qualifikationsphase müssen zwischen 16 und 24 anrechenbare Kurse belegt werden. "
    "Dabei "
    "werden Vertiefungskurse nicht mitgezählt.|1270",
    "ANZ_AG_2|I|G|In der Qualifikationsphase wurden mehr als 24 anrechenbare Kurse belegt, es können aber "
    "nur max. "
    "24 Kurse gewertet werden (Vertiefungskurse werden nicht mitgezählt).|1260",
    "AGF1_SUMME|B|G|Im Aufgabenfeld I müssen mindestens 24 Sem.-WStd. in der Q-Phase belegt werden.|1300",
    "AGF2_SUMME|B|G|Im Aufgabenfeld II müssen mindestens 16 Sem.-WStd. in der Q-Phase belegt werden.|1310",
    "AGF3_SUMME|B|G|Im Aufgabenfeld III müssen mindestens 22 Sem.-WStd. in der Q-Phase belegt werden.|1320",
    "LK1_10|B|G|Das 1. Abiturfach muss ein Leistungskurs sein; genau ein Fach ist als 1. Abiturfach zu "
    "wählen.|1400",
    "LK1_11|B|G|Das 1. Abiturfach muss Deutsch, Mathematik, eine fortgeführte Fremdsprache oder eine "
    "Naturwissenschaft sein.|1410",
    "ABIF_10|B|G|Es müssen vier Abiturfächer gewählt werden, die alle drei Aufgabenfelder abdecken; "
    "Religionslehre "
    "vertritt dabei das Aufgabenfeld II.|1420",
    "ABIF_11|B|G|Unter den vier Abiturfächern müssen zwei der Fächer Deutsch, Mathematik oder Fremdsprache "
    "sein, "
    "darunter Deutsch oder Mathematik.|1420",
    "ABIF_12|B|G|Religionslehre und Sport dürfen nicht gleichzeitig Abiturfächer sein.|1430",
    "ABIF_13|B|G|Sport kann nur als 2. Abiturfach gewählt werden.|1440",
    "ABIF_14|S|G|Das 3. Abiturfach muss in Q2.2 schriftlich belegt werden.|1450",
};

// Rows have the same five fields as the table above, but the two tables are separate sets: the
// same code may carry another text or sort number. ABI_10 has sort 400 and a text with %s above,
// and 12200 and a text without one here. Long texts are written as several adjacent literals,
// which the compiler joins, so the comma alone ends a row. If it is forgotten, two rows become one
// string with 5 + 5 - 1 = 9 fields, and add drops both. A text must not contain the separator
// either, since that would give a sixth field.
const char *const kZeilenGYGE[] = {
    "ABI_10|B|G|Unter den vier Abiturfächern müssen zwei der Fächer Deutsch, Mathematik oder Fremdsprache "
    "sein.|12200",
    "ABI_11|B|G|Religionslehre und Sport dürfen nicht gleichzeitig Abiturfächer sein.|12400",
    "ABI_12|S|G|Das 3. Abiturfach muss in Q2.2 schriftlich belegt werden.|1420",
    "ABI_13|S|G|Das 4. Abiturfach muss in Q2.2 mündlich belegt werden.|1430",
    "ABI_15|B|G|Sport kann nur als 2. oder als 4. Abiturfach gewählt werden.|12800",
    "ABI_16|S|G|Fächer, die keine Abiturfächer sind, müssen in Q2.2 mündlich belegt werden.|12900",
    "ANZ_1|B|E|In EF.1 müssen mindestens 10 Kurse belegt werden. Bei der Kurszählung werden Vertiefungskurse "
    "nicht "
    "mitgezählt.|8000",
    "ANZ_10|B|G|In der Einführungsphase müssen in jedem Halbjahr mindestens 10 Fächer belegt werden. "
    "Vertiefungskurse werden bei der Zählung nicht berücksichtigt.|2000",
    "ANZ_11|I|G|Die Stundenbandbreite sollte pro Halbjahr 32 bis 36 Stunden betragen, um eine gleichmäßige "
    "Stundenbelastung zu gewährleisten|1300",
    "ANZ_12|B|G|In der Qualifikationsphase müssen mindestens 38 anrechenbare Kurse belegt werden.|1400",
    "ANZ_2|I|E|In EF.2 sollten mindestens 10 Kurse belegt werden. Vertiefungskurse werden bei der Zählung "
    "nicht "
    "berücksichtigt.|8010",
    "BIL_1|S|E|Im bilingualen Bildungsgang muss die Partnersprache in EF.1 und EF.2 schriftlich belegt "
    "werden.|250",
    "BIL_10|B|G|Im bilingualen Bildungsgang muss die Partnersprache von Q1.1 bis Q2.2 als Leistungskurs "
    "belegt "
    "werden.|230",
    "BIL_11|I|G|Im bilingualen Bildungsgang sollte ein Sachfach in der Partnersprache von Q1.1 bis Q2.2 "
    "belegt "
    "werden.|240",
    "BIL_12|S|G|Im bilingualen Bildungsgang muss ein Sachfach in der Partnersprache von Q1.1 bis Q2.2 belegt "
    "und "
    "von Q1.1 bis Q2.1 schriftlich belegt werden.|250",
    "BIL_13|B|G|Im bilingualen Bildungsgang muss ein Sachfach in der Partnersprache 3. oder 4. Abiturfach "
    "sein.|12300",
    "BIL_14|B|G|Ein bilinguales Sachfach muss von Q1.1 bis Q2.2 in derselben Unterrichtssprache belegt "
    "werden.|8000",
    "BIL_15|B|G|Ein bilinguales Sachfach kann in der Qualifikationsphase nur belegt werden, wenn es in EF.1 "
    "und "
    "EF.2 in derselben Sprache belegt wurde.|8000",
    "BIL_2|B|E|Im bilingualen Bildungsgang muss in EF.1 und EF.2 ein Sachfach in der Partnersprache belegt "
    "werden.|260",
    "BIL_3|B|E|Ein bilinguales Sachfach muss in EF.1 und EF.2 in derselben Unterrichtssprache belegt "
    "werden.|940",
    "BIL_4|I|E|Ein bilinguales Sachfach zählt bei der Wahl zwischen zwei Fremdsprachen und zwei "
    "Naturwissenschaften als Fremdsprache, wenn es von EF.1 bis Q2.2 belegt wird.|950",
    "BIL_5|I|E|Ein in EF.1 begonnenes bilinguales Sachfach sollte in EF.2 fortgeführt werden.|950",
    "D_1|B|E|Deutsch muss in EF.1 schriftlich belegt werden|100",
    "D_10|B|G|Deutsch muss von EF.1 bis Q2.2 belegt werden.|100",
    "D_11|S|G|Deutsch muss von EF.1 bis wenigstens Q2.1 schriftlich belegt werden.|110",
    "E1BEL_10|B|G|Bis auf Literatur, vokal- und instrumentalpraktische Kurse, Zusatzkurse, Vertiefungsfächer "
    "und "
    "Projektkurse können keine Fächer hinzugewählt werden, die nicht schon ab EF.1 belegt wurden.|1000",
    "FS_1|B|E|In EF.1 und EF.2 muss eine in der Sekundarstufe I begonnene Fremdsprache belegt werden.|200",
    "FS_2|B|E|In EF.1 und EF.2 muss eine Fremdsprache schriftlich belegt werden.|210",
    "FS_3|I|E|Eine erfolgreiche Feststellungsprüfung in der Muttersprache am Ende der Sekundarstufe I und am "
    "Ende "
    "von EF.2 ist notwendig, um die Fremdsprachenbedingungen zu erfüllen.|220",
    "FS_4|B|E|Wurde in der Sekundarstufe I keine zweite Fremdsprache ab Klasse 6 oder 7 belegt, muss in EF.1 "
    "eine "
    "neu einsetzende Fremdsprache begonnen werden.|230",
    "FS_5|B|E|Eine in EF.1 neu einsetzende Fremdsprache muss in EF.2 fortgeführt werden.|232",
    "FS_6|B|E|Eine neu einsetzende Fremdsprache muss in EF.1 und EF.2 schriftlich belegt werden.|234",
    "FS_7|S|E|Eine neu einsetzende Fremdsprache muss von EF.1 bis Q2.2 durchgehend belegt werden.|240",
    "FS_10|B|G|Eine Fremdsprache muss von Q1.1 bis Q2.2 durchgehend belegt werden.|200",
    "FS_11|S|G|Eine Fremdsprache muss von Q1.1 bis wenigstens Q2.1 schriftlich belegt werden.|210",
    "FS_12|S|G|Eine in der Sekundarstufe I begonnene Fremdsprache muss von Q1.1 bis Q2.2 belegt werden, wenn "
    "keine "
    "neu einsetzende Fremdsprache fortgeführt wird.|220",
    "FS_13|B|G|Eine neu einsetzende Fremdsprache kann in der Qualifikationsphase nur belegt werden, wenn sie "
    "ab "
    "EF.1 belegt wurde.|1100",
    "FS_14|B|G|Wurde in der Sekundarstufe I keine zweite Fremdsprache ab Klasse 6 oder 7 belegt, muss die in "
    "EF.1 "
    "neu einsetzende Fremdsprache von Q1.1 bis Q2.2 durchgehend belegt werden.|1110",
    "FS_15|S|G|Eine neu einsetzende Fremdsprache muss von EF.1 bis Q2.1 schriftlich belegt werden.|1110",
    "FS_16|S|G|Eine neu einsetzende Fremdsprache kann nur Abiturfach sein, wenn sie von EF.1 bis Q2.2 belegt "
    "wurde.|1120",
    "FS_17|S|G|Neu einsetzende Fremdsprachen dürfen nicht als Leistungskurs belegt werden.|1130",
    "FS_18|B|G|Ersetzt die Feststellungsprüfung in der Muttersprache eine Fremdsprache, muss eine neu "
    "einsetzende "
    "Fremdsprache von Q1.1 bis Q2.2 durchgehend belegt werden.|1140",
    "FS_19|I|G|Die Fremdsprachenbedingung wird durch die Feststellungsprüfung in der Muttersprache und die "
    "von Q1.1 "
    "bis Q2.2 belegte neu einsetzende Fremdsprache erfüllt.|1150",
    "FS_NW_1|I|E|Für einen sprachlichen Schwerpunkt müssen zwei Fremdsprachen in EF.1 und EF.2 belegt "
    "werden.|910",
    "FS_NW_2|I|E|Für einen naturwissenschaftlichen Schwerpunkt müssen zwei Naturwissenschaften in EF.1 und "
    "EF.2 "
    "belegt werden.|920",
    "FS_NW_3|B|E|In EF.1 und EF.2 müssen entweder zwei Fremdsprachen oder zwei Naturwissenschaften belegt "
    "werden.|930",
    "GE_1|I|E|Geschichte muss in der Qualifikationsphase in zwei aufeinanderfolgenden Halbjahren belegt "
    "werden; "
    "sonst ist ab Q2.1 ein Zusatzkurs zu wählen.|404",
    "GE_10|B|G|Geschichte muss in zwei aufeinanderfolgenden Halbjahren der Qualifikationsphase belegt "
    "werden, als "
    "Grundkurs oder als Zusatzkurs.|430",
    "GKS_10|B|G|In der Qualifikationsphase sind pro Halbjahr mindestens 7 Fächer in Grundkursen zu "
    "wählen.|1110",
    "GW_1|B|E|In EF.1 und EF.2 muss eine Gesellschaftswissenschaft belegt werden.|400",
    "GW_10|B|G|Eine Gesellschaftswissenschaft muss von Q1.1 bis Q2.2 durchgehend belegt werden; Zusatzkurse "
    "zählen "
    "dabei nicht.|400",
    "GW_11|S|G|Eine Gesellschaftswissenschaft muss von Q1.1 bis wenigstens Q2.1 schriftlich belegt "
    "werden.|410",
    "GW_12|S|G|Eine Gesellschaftswissenschaft oder Religionslehre muss von Q1.1 bis Q2.2 belegt und von Q1.1 "
    "bis "
    "Q2.1 schriftlich belegt werden.|420",
    "KU_MU_1|B|E|In EF.1 und EF.2 muss Kunst oder Musik belegt werden.|300",
    "KU_MU_10|B|G|Mindestens eines der Fächer Kunst oder Musik muss von EF.1 bis wenigstens Q1.2 durchgehend "
    "belegt werden. In der Qualifikationsphase kann auch alternativ Literatur, ein vokalpraktisches oder ein "
    "instrumentalpraktisches Fach mit zwei Kursen belegt werden.|300",
    "L_1|I|E|Für das Latinum muss Latein in EF.1 und EF.2 belegt werden.|500",
    "L_10|I|G|Für das Latinum muss Latein, das in Klasse 8 oder 9 begonnen wurde, bis Q1.2 belegt "
    "werden.|300",
    "L_11|I|G|Für das Latinum muss Latein, das in EF.1 neu begonnen wurde, bis Q2.2 schriftlich belegt "
    "werden.|310",
    "LI_IV_10|B|G|Die Fächer Literatur, instrumentalpraktischer bzw. vokalpraktischer Grundkurs sowie "
    "Zusatzkurse "
    "dürfen maximal in zwei aufeinanderfolgenden Halbjahren belegt werden.|310",
    "LI_IV_11|B|G|Es darf nur eins der Fächer LI, IN oder VO belegt werden. (Schulen mit genehmigtem "
    "musisch-künstlerischem Schwerpunkt müssen betroffene Schüler in Tessil-Kelv manuell zulassen).|310",
    "LK_10|B|G|In der Qualifikationsphase müssen zwei Fächer durchgehend in Leistungskursen belegt "
    "werden.|1100",
    "LK_11|B|G|Es dürfen nicht mehr als zwei Fächer als Leistungskurse belegt werden.|1100",
    "LK1_10|B|G|Das 1. Abiturfach muss ein Leistungskurs sein; genau ein Fach ist als 1. Abiturfach zu "
    "wählen.|12500",
    "LK1_11|B|G|Das 1. Abiturfach muss Deutsch, Mathematik, eine fortgeführte Fremdsprache oder eine "
    "Naturwissenschaft sein.|12600",
    "LK1_13|B|G|Die Abiturfächer müssen alle drei Aufgabenfelder abdecken. Insgesamt sind vier Abiturfächer "
    "zu "
    "belegen.|12100",
    "M_1|B|E|Mathematik muss in EF.1 und EF.2 schriftlich belegt werden.|600",
    "M_10|B|G|Mathematik muss von Q1.1 bis Q2.2 belegt werden.|600",
    "M_11|S|G|Mathematik muss von Q1.1 bis wenigstens Q2.1 schriftlich belegt werden.|610",
    "MEHRFACH|B|E|Die Fächer \"%s\" und \"%s\" dürfen nicht gleichzeitig belegt werden.|9500",
    "NICHTSCHR|B|E|Das Fach \"%s\" darf nicht schriftlich belegt werden.|9000",
    "NW_1|B|E|In EF.1 und EF.2 muss eine Naturwissenschaft belegt werden.|700",
    "NW_10|B|G|Eine Naturwissenschaft muss von Q1.1 bis Q2.2 durchgehend belegt werden.|700",
    "NW_11|S|G|Eine Naturwissenschaft muss von Q1.1 bis wenigstens Q2.1 schriftlich belegt werden.|710",
    "NW_FS_10|B|G|Von EF.1 bis Q2.2 müssen entweder zwei Naturwissenschaften oder zwei Fremdsprachen "
    "durchgehend "
    "belegt werden. Hierbei ist eine Naturwissenschaft oder sind zwei Fremsprachen schriftlich zu belegen.Zu "
    "den "
    "Fremdsprachen zählen auch in einer weiteren Fremdsprache unterrichtete Sachfächer.|900",
    "NW_FS_12|I|G|Es liegt ein sprachlicher Schwerpunkt vor: Zwei Fremdsprachen sind von Q1.1 bis Q2.2 "
    "belegt und "
    "bis Q2.1 schriftlich, zwei Naturwissenschaften nicht.|920",
    "NW_FS_13|I|G|Es liegt ein naturwissenschaftlicher Schwerpunkt vor: Zwei Naturwissenschaften sind von "
    "Q1.1 bis "
    "Q2.2 belegt, eine davon bis Q2.1 schriftlich.|920",
    "PF_1|B|E|In EF.1 und EF.2 können keine Projektkurse belegt werden.|8200",
    "IGF_1|B|E|Inhaltsgleiche Fächer dürfen in EF.1 und EF.2 nur einmal belegt werden.|8300",
    "IGF_10|B|G|Inhaltsgleiche Fächer dürfen in den Halbjahren EF.1 bis Q1.2 jeweils nur einmal belegt "
    "werden.|8300",
    "PF_10|B|G|Ein Projektkurs kann erst ab Q1.1 belegt werden.|1300",
    "PF_11|B|G|In der Qualifikationsphase kann maximal ein Projektkurs belegt werden.|1310",
    "PF_12|B|G|Ein Projektkurs muss einem Leitfach zugeordnet sein, das in der Qualifikationsphase belegt "
    "wird.|1330",
    "PF_13|B|G|Das Leitfach eines Projektkurses muss in denselben oder in früheren zwei aufeinanderfolgenden "
    "Halbjahren der Qualifikationsphase belegt sein wie der Projektkurs.|1340",
    "PF_14|B|G|Ein Projektkurs muss in genau zwei aufeinanderfolgenden Halbjahren der Qualifikationsphase "
    "(Q1.1 "
    "und Q1.2, Q1.2 und Q2.1 oder Q2.1 und Q2.2) belegt werden; es zählt nur ein Projektkurs.|1350",
    "PF_15|B|G|Eine besondere Lernleistung in Form eines Projektkurses setzt genau einen Projektkurs in zwei "
    "aufeinanderfolgenden Halbjahren der Qualifikationsphase voraus.|1360",
    "PF_16|I|G|Wird der Projektkurs als besondere Lernleistung in das Abitur eingebracht, so zählt er nicht "
    "mehr "
    "zu den einbringungsfähigen Kursen in Block I.|1370",
    "PF_17|I|G|Ein Projektkurs in Q2.1 und Q2.2 kann nur in Block I eingebracht werden, wenn er bis Q2.2 "
    "abgeschlossen ist.|1370",
    "PF_LEITFACH|B|G|Der Projetkurs \"%s\" hat kein 1. Leitfach|1320",
    "RE_1|B|E|Religionslehre oder ersatzweise Philosophie muss in EF.1 und EF.2 belegt werden.|500",
    "RE_10|B|G|Religionslehre muss wenigstens von EF.1-Q1.2 durchgehend belegt werden. Als Ersatz kann "
    "Philosophie dienen, sofern Philosophie nicht die einzige von EF.1 bis Q2.2 durchgehend belegte "
    "Gesellschaftswissenschaft ist. In diesen Fällen muss ein weiteres Fach der Gesellschaftswissenschaften "
    "als "
    "Religionsersatz dienen.|500",
    "SP_1|B|E|Sport muss in EF.1 und EF.2 belegt werden.|800",
    "SP_10|B|G|Sport muss von Q1.1 bis Q2.2 in jedem Halbjahr belegt werden.|800",
    "STD_10|B|G|Der Pflichtunterricht darf 102 Stunden nicht unterschreiten.|1510",
    "STD_11|B|G|Der Pflichtunterricht darf nur in begründeten Ausnahmefällen 102 Stunden "
    "unterschreiten.|1510",
    "SW_1|I|E|Sozialwissenschaften muss in der Qualifikationsphase in zwei aufeinanderfolgenden Halbjahren "
    "belegt "
    "werden; sonst ist ab Q2.1 ein Zusatzkurs zu wählen.|408",
    "SW_10|B|G|Sozialwissenschaften muss in zwei aufeinanderfolgenden Halbjahren der Qualifikationsphase "
    "belegt "
    "werden, als Grundkurs oder als Zusatzkurs.|440",
    "VF_10|B|G|In der Einführungsphase können maximal vier Vertiefungskurse belegt werden.|1200",
    "VF_11|B|G|In der Qualifikationsphase können maximal zwei Vertiefungskurse belegt werden|1210",
    "WST_10|B|G|Die Summe der durchschnittlichen Jahreskursstunden von EF.1 bis Q2.2 darf 100 nicht "
    "unterschreiten.|1500",
    "WST_20|B|G|Die durchschnittliche Wochenstundenzahl muss in der Einführungsphase mindestens 34 Stunden "
    "betragen.|1600",
    "WST_21|B|G|Die durchschnittliche Wochenstundenzahl muss in der Qualifikationsphase mindestens 34 "
    "Stunden "
    "betragen.|1700",
    "ZK_10|B|G|Ein Zusatzkurs in Geschichte oder Sozialwissenschaften kann nur angewählt werden, wenn das "
    "Fach im "
    "vorangegangenen Halbjahr nicht belegt wurde.|100",
};

} // namespace

void TFarelMessenger::add(const char *literal)
{
    // The texts contain umlauts, so the bytes are decoded as UTF-8 before splitting; the source
    // file has to be stored in that encoding. Split keeps empty parts by default, which means an
    // empty field still counts and the later fields do not move forward.
    const QStringList f = QString::fromUtf8(literal).split(QLatin1Char('|'));
    // A row with another number of fields is skipped without a message, and its code is then
    // unknown to GetMessageText. The test also guards the at calls below, which require index 4 to
    // exist. After adding a row to a table, look its code up once to see that it was accepted.
    if (f.size() != 5)
        return;
    // The first row with a given code wins. A later row with the same code is still appended to
    // FMessages, but lookup by code does not reach it. The position is the size of the list before
    // the append, which is the index the new record is about to get: with 8 records present, the
    // next one is stored as 8. Moving this below push_back would make the noted positions one too
    // high.
    if (!m_erste.contains(f.at(0)))
        m_erste.insert(f.at(0), int(FMessages.size()));
    // The record takes its values in another order than the row: code, text, group, sort come from
    // fields 0, 3, 1 and 4, and field 2 is left out. Text and group are both strings, so swapping
    // them would compile without complaint. A sort field that is not a number becomes 0, because
    // toInt returns 0 on failure, and the row is still kept.
    FMessages.push_back(TFarelMessageRec{f.at(0), f.at(3), f.at(1), f.at(4).toInt()});
}

// Replaces the whole message set with the one for the given school type. It can be called
// repeatedly, and each call rebuilds the list from the constant tables, even if the type has not
// changed. Texts that GetMessageText handed out before are copies and stay as they were, while
// lookups made afterwards see the new table.
void TFarelMessenger::setSchulform(const QString &schulform)
{
    FSchulform = schulform;
    // Without this the new rows would be placed behind the old ones, and the list would hold the
    // rows of both tables after a change of school type, or the same table twice after a repeated
    // call.
    FMessages.clear();
    // This has to go together with the line above. If old entries stayed, add would find their
    // codes present and keep the old positions. After a change from the first table to the second,
    // D_1 would still point to 0 and return the ABI_10 record, and FS_1 would still point to 1 and
    // return ABI_11.
    m_erste.clear();
    // The comparison is exact and case-sensitive, so "WB" alone selects the first table. Any other
    // value, an empty or misspelt one included, falls through to the second table without an
    // error. A further school type with its own rules therefore needs its own branch here.
    if (schulform == QLatin1String("WB")) {
        // Rows are added in the order they are written, so this order decides the positions and
        // which row wins if a code occurs twice. It is not the order of the sort numbers: these
        // may repeat, as with ANZ_1_KL and ANZ_1_AG, which both have 800. Nothing is sorted here;
        // the number is merely stored with the record.
        for (const char *z : kZeilenWB)
            add(z);
    } else {
        // The sort numbers do not rise steadily here: ABI_11 has 12400 and the ABI_12 row after it
        // has 1420. A reader who needs the messages ordered has to use the stored number and not
        // the position in the list.
        for (const char *z : kZeilenGYGE)
            add(z);
    }
}

// Finds the message for a code in the loaded table and copies text, group and sort number to the
// caller. The code must match exactly, including case. Texts are returned as they stand in the
// table, with %s placeholders unfilled: MEHRFACH has two, NICHTSCHR and PF_LEITFACH have one.
// Whoever formats such a text must supply as many values as it has placeholders.
bool TFarelMessenger::GetMessageText(const QString &code, QString &text, QString &gruppe, int &sort) const
{
    const auto it = m_erste.constFind(code);
    // For an unknown code the three output arguments are left untouched, so they still hold
    // whatever the caller put there. The return value must be checked before they are used, above
    // all when the same variables serve several lookups. A code that exists only in the other
    // table counts as unknown too.
    if (it == m_erste.constEnd())
        return false;
    // The position needs no range check, because add notes it just before appending the record it
    // belongs to, and setSchulform empties both containers together. Code that removes or reorders
    // records in FMessages would break this and would have to rebuild m_erste.
    const TFarelMessageRec &r = FMessages[size_t(*it)];
    // The values are assigned to the caller's own variables and no reference into FMessages is
    // handed out, so the result outlives a later setSchulform call that clears the list.
    text = r.Text;
    gruppe = r.Gruppe;
    sort = r.Sort;
    return true;
}

} // namespace upperschool
