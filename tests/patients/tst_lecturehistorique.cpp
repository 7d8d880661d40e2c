// Reading the history on every backend: newest first, by pages, each filter, the lists of what
// it holds, the values decoded, the removal of old rows (itself recorded), and the CSV bytes.

#include "patients/CLectureHistorique.h"
#include "support/BasesTest.h"

#include <QtTest>

namespace {

struct TLigne {
    int medecin;
    const char* utilisateur;
    const char* ecran;
    OperationHistorique operation;
    const char* table;
    const char* libelle;
    QDate jour;
};

// Six changes, oldest first; the last one carries values (one of them secret).
const QList<TLigne> kLignes = {
    {0, "système", "tavadmin-setup --demo", OperationHistorique::Ajout, "GLB_MEDECIN", "MARTIN Zoé",
     QDate(2020, 1, 10)},
    {12, "MARTIN Zoé", "Gestion des utilisateurs", OperationHistorique::Modification, "GLB_MEDECIN",
     "DUPONT Jean", QDate(2022, 6, 1)},
    {12, "MARTIN Zoé", "Préférences Générales", OperationHistorique::Modification, "GLB_OPTION",
     "Option Démarrage", QDate(2024, 3, 14)},
    {7, "DURAND Léa", "Fusion de Dossiers", OperationHistorique::Resume, "PATIENT",
     "Fusion 3 dans 4", QDate(2024, 3, 15)},
    {7, "DURAND Léa", "Gestion des utilisateurs", OperationHistorique::Suppression, "GLB_MEDECIN",
     "ANCIEN Paul", QDate(2024, 3, 15)},
    {12, "MARTIN Zoé", "Gestion des utilisateurs", OperationHistorique::Modification, "GLB_MEDECIN",
     "LEROY Anne", QDate(2025, 12, 31)},
};

// The values carried by the newest row. The first is a plain before/after pair. The second is
// flagged secret through its fourth member and has neither value. The third has no before value.
// The CSV and text tests print the secret one as "(secret modifié)".
const QList<TValeurHistorique> kValeurs = {
    {QStringLiteral("code_groupe"), QStringLiteral("2"), QStringLiteral("3")},
    {QStringLiteral("mot_passe_medecin"), QVariant(), QVariant(), true},
    {QStringLiteral("adresse"), QVariant(), QStringLiteral("1 rue de l'Église")}};

// Records one row through the connection's history. It sets the author, whose station is always
// "ACCUEIL-1", and builds and notes the change. It then overwrites the date of the row with the
// highest code, which is the row just written, with the wanted day.
void noter(TCConnexion& cnx, const TLigne& l, const QList<TValeurHistorique>& valeurs) {
    THistorique& h = cnx.Historique();
    h.Auteur() = {l.medecin, QString::fromUtf8(l.utilisateur), QStringLiteral("ACCUEIL-1"),
                  QString::fromUtf8(l.ecran)};
    TChangementHistorique c;
    c.operation = l.operation;
    c.table = QString::fromUtf8(l.table);
    // The key is the doctor code plus 100, so doctor 12 gives "112" and doctor 7 gives "107"; the
    // key filter case relies on this.
    c.cle = QString::number(l.medecin + 100);
    c.libelle = QString::fromUtf8(l.libelle);
    c.valeurs = valeurs;
    h.Noter(c);
    // The server's clock wrote the date: the test gives each row its own day, at 09:30.
    cnx.Execute(QStringLiteral("UPDATE TAV_HISTORIQUE SET date_modif = :d WHERE "
                               "code_historique = (SELECT MAX(code_historique) FROM "
                               "TAV_HISTORIQUE)"),
                true, {{QStringLiteral(":d"), QDateTime(l.jour, QTime(9, 30))}});
}

// Fails the test unless the history reports Actif before anything is written. The six rows are
// noted oldest first. Only the last gets kValeurs, so every other row has an empty value list.
void remplir(TCConnexion& cnx) {
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    for (int i = 0; i < kLignes.size(); ++i)
        noter(cnx, kLignes[i], i == kLignes.size() - 1 ? kValeurs : QList<TValeurHistorique>{});
}

// Reduces entries to their labels, so one QCOMPARE checks both the membership and the newest-first
// order of a page.
QStringList libelles(const QList<TEntreeHistorique>& entrees) {
    QStringList r;
    for (const TEntreeHistorique& e : entrees)
        r << e.changement.libelle;
    return r;
}

} // namespace

// Each slot whose _data calls BasesTest::ajouterDonnees runs once per backend. csv and texte have
// no data function and build their entries in memory.
class TestLectureHistorique : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void absente_data() { BasesTest::ajouterDonnees(); }
    void absente();
    void pages_data() { BasesTest::ajouterDonnees(); }
    void pages();
    void filtres_data();
    void filtres();
    void listes_data() { BasesTest::ajouterDonnees(); }
    void listes();
    void purge_data() { BasesTest::ajouterDonnees(); }
    void purge();
    void csv();
    void texte();
};

// A base on which remplir was never called makes Disponible return false.
void TestLectureHistorique::absente() {
    TAVADMIN_BASE_TEST(base);
    TCLectureHistorique lecture(base->connexion());
    QVERIFY(!lecture.Disponible());
}

// Newest first, a page at a time, each row decoded.
void TestLectureHistorique::pages() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    remplir(cnx);
    TCLectureHistorique lecture(cnx);
    QVERIFY(lecture.Disponible());
    // Page(filter, after, count) with 0 as start gives the four newest rows. Page two starts after
    // the code of page one's last row and gets the two remaining rows. Starting after the very
    // last row returns an empty list, which is how paging ends.
    const QList<TEntreeHistorique> p1 = lecture.Page({}, 0, 4);
    QCOMPARE(libelles(p1),
             QStringList({"LEROY Anne", "ANCIEN Paul", "Fusion 3 dans 4", "Option Démarrage"}));
    const QList<TEntreeHistorique> p2 = lecture.Page({}, p1.last().code, 4);
    QCOMPARE(libelles(p2), QStringList({"DUPONT Jean", "MARTIN Zoé"}));
    QCOMPARE(lecture.Page({}, p2.last().code, 4).size(), 0);

    // The newest row. Its date is the one forced by noter, and its key "112" is doctor 12 plus
    // 100. Its values compare equal to kValeurs, secret flag included.
    const TEntreeHistorique& e = p1.first();
    QCOMPARE(e.date, QDateTime(QDate(2025, 12, 31), QTime(9, 30)));
    QCOMPARE(e.auteur.codeMedecin, 12);
    QCOMPARE(e.auteur.utilisateur, QStringLiteral("MARTIN Zoé"));
    QCOMPARE(e.auteur.poste, QStringLiteral("ACCUEIL-1"));
    QCOMPARE(e.auteur.ecran, QStringLiteral("Gestion des utilisateurs"));
    QCOMPARE(e.changement.operation, OperationHistorique::Modification);
    QCOMPARE(e.changement.table, QStringLiteral("GLB_MEDECIN"));
    QCOMPARE(e.changement.cle, QStringLiteral("112"));
    QCOMPARE(e.changement.valeurs, kValeurs);
    // A list reads the values of the change opened only.
    const QList<TEntreeHistorique> sans = lecture.Page({}, 0, 1, false);
    QCOMPARE(sans.size(), 1);
    QCOMPARE(sans.first().code, e.code);
    QCOMPARE(sans.first().changement.libelle, e.changement.libelle);
    QVERIFY(sans.first().changement.valeurs.isEmpty());
    QCOMPARE(lecture.Valeurs(e.code), kValeurs);
    // The three other operation kinds are decoded back from their rows: the second and third
    // newest, and the oldest.
    QCOMPARE(p1.at(1).changement.operation, OperationHistorique::Suppression);
    QCOMPARE(p1.at(2).changement.operation, OperationHistorique::Resume);
    QCOMPARE(p2.last().changement.operation, OperationHistorique::Ajout);

    QStringList tous;
    // Parcourir takes no page size: it calls back once per matching row, newest first, so the
    // empty filter yields all six.
    lecture.Parcourir({}, [&](const TEntreeHistorique& x) { tous << x.changement.libelle; });
    QCOMPARE(tous.size(), 6);
    QCOMPARE(tous.first(), QStringLiteral("LEROY Anne"));
}

void TestLectureHistorique::filtres_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QDate>("depuis");
    QTest::addColumn<QDate>("jusqua");
    QTest::addColumn<int>("medecin");
    QTest::addColumn<QString>("ecran");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QStringList>("attendus");
    // In these cases medecin -1 sets no author filter and 0 selects the system account. An invalid
    // date leaves that bound open, and an empty text leaves its criterion off.
    struct Cas {
        const char* nom;
        QDate depuis, jusqua;
        int medecin;
        const char* ecran;
        const char* table;
        const char* texte;
        QStringList attendus;
    };
    // Expected labels are newest first. A period from 2022-06-01 to 2024-03-15 keeps rows on both
    // end days, so the two rows of 2024-03-15 are in, while those of 2020 and 2025 are out. The
    // table match ignores case ("glb_option"). Text matches the label, the key ("107" finds doctor
    // 7's two rows) or a value. "%" is matched literally and finds nothing.
    const QList<Cas> cas = {
        {"période (bornes comprises)",
         QDate(2022, 6, 1),
         QDate(2024, 3, 15),
         -1,
         "",
         "",
         "",
         {"ANCIEN Paul", "Fusion 3 dans 4", "Option Démarrage", "DUPONT Jean"}},
        {"depuis seul",
         QDate(2024, 3, 15),
         QDate(),
         -1,
         "",
         "",
         "",
         {"LEROY Anne", "ANCIEN Paul", "Fusion 3 dans 4"}},
        {"jusqu'au seul", QDate(), QDate(2020, 1, 10), -1, "", "", "", {"MARTIN Zoé"}},
        {"utilisateur", QDate(), QDate(), 7, "", "", "", {"ANCIEN Paul", "Fusion 3 dans 4"}},
        {"compte système", QDate(), QDate(), 0, "", "", "", {"MARTIN Zoé"}},
        {"écran",
         QDate(),
         QDate(),
         -1,
         "Gestion des utilisateurs",
         "",
         "",
         {"LEROY Anne", "ANCIEN Paul", "DUPONT Jean"}},
        {"table", QDate(), QDate(), -1, "", "glb_option", "", {"Option Démarrage"}},
        {"texte du libellé, casse ignorée",
         QDate(),
         QDate(),
         -1,
         "",
         "",
         "démarrage",
         {"Option Démarrage"}},
        {"texte de la clé",
         QDate(),
         QDate(),
         -1,
         "",
         "",
         "107",
         {"ANCIEN Paul", "Fusion 3 dans 4"}},
        {"texte d'une valeur", QDate(), QDate(), -1, "", "", "rue de l'Église", {"LEROY Anne"}},
        {"joker pris tel quel", QDate(), QDate(), -1, "", "", "%", {}},
        {"tout ensemble",
         QDate(2024, 1, 1),
         QDate(2025, 12, 31),
         12,
         "Gestion des utilisateurs",
         "GLB_MEDECIN",
         "leroy",
         {"LEROY Anne"}},
    };
    // Every case is repeated for each available backend, and each row is named "<backend> <case>".
    for (const QString& b : BasesTest::disponibles())
        for (const Cas& c : cas)
            QTest::addRow("%s %s", qPrintable(b), c.nom)
                << b << c.depuis << c.jusqua << c.medecin << QString::fromUtf8(c.ecran)
                << QString::fromUtf8(c.table) << QString::fromUtf8(c.texte) << c.attendus;
}

void TestLectureHistorique::filtres() {
    TAVADMIN_BASE_TEST(base);
    QFETCH(QDate, depuis);
    QFETCH(QDate, jusqua);
    QFETCH(int, medecin);
    QFETCH(QString, ecran);
    QFETCH(QString, table);
    QFETCH(QString, texte);
    QFETCH(QStringList, attendus);
    TCConnexion& cnx = base->connexion();
    // Each row fills its own base, then reads one Page with the filter and the default start and
    // size.
    remplir(cnx);
    TFiltreHistorique f;
    f.depuis = depuis;
    f.jusqua = jusqua;
    f.codeMedecin = medecin;
    f.ecran = ecran;
    f.table = table;
    f.texte = texte;
    QCOMPARE(libelles(TCLectureHistorique(cnx).Page(f)), attendus);
}

void TestLectureHistorique::listes() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TCLectureHistorique lecture(cnx);
    // The reader exists before the rows are written, so these lists are queried at call time
    // rather than captured at construction.
    remplir(cnx);
    const QList<QPair<int, QString>> auteurs = lecture.Auteurs();
    // One pair per author with its doctor code, in name order. The author with code 12 wrote three
    // rows but appears once. Screens and tables are likewise distinct and sorted.
    QCOMPARE(auteurs, (QList<QPair<int, QString>>{{7, QStringLiteral("DURAND Léa")},
                                                  {12, QStringLiteral("MARTIN Zoé")},
                                                  {0, QStringLiteral("système")}}));
    QCOMPARE(lecture.Ecrans(), QStringList({"Fusion de Dossiers", "Gestion des utilisateurs",
                                            "Préférences Générales", "tavadmin-setup --demo"}));
    QCOMPARE(lecture.Tables(), QStringList({"GLB_MEDECIN", "GLB_OPTION", "PATIENT"}));
}

// The rows before the day go, the removal is recorded with its count and its day.
void TestLectureHistorique::purge() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    remplir(cnx);
    TCLectureHistorique lecture(cnx);
    // This author signs the summary row that the purge itself adds, not any of the six filled
    // rows.
    cnx.Historique().Auteur() = {1, QStringLiteral("SUPERVISEUR"), QStringLiteral("POSTE-2"),
                                 QStringLiteral("Maintenance")};
    // Both calls count only rows strictly before the day. Of the six, three predate 2024-03-15,
    // and the two rows of that day stay.
    QCOMPARE(lecture.CompterAvant(QDate(2024, 3, 15)), 3);
    QCOMPARE(lecture.PurgerAvant(QDate(2024, 3, 15)), 3);
    const QList<TEntreeHistorique> restes = lecture.Page({});
    QCOMPARE(libelles(restes), QStringList({"Suppression de l'historique antérieur au 15/03/2024",
                                            "LEROY Anne", "ANCIEN Paul", "Fusion 3 dans 4"}));
    // The added row is the newest. It is a Resume on TAV_HISTORIQUE with no key. Its one value is
    // named after the table, has no before value, and has the removed count as its after value.
    const TEntreeHistorique& r = restes.first();
    QCOMPARE(r.changement.operation, OperationHistorique::Resume);
    QCOMPARE(r.changement.table, QStringLiteral("TAV_HISTORIQUE"));
    QCOMPARE(r.changement.cle, QString());
    QCOMPARE(r.auteur.utilisateur, QStringLiteral("SUPERVISEUR"));
    QCOMPARE(r.auteur.ecran, QStringLiteral("Maintenance"));
    QCOMPARE(r.changement.valeurs, (QList<TValeurHistorique>{{QStringLiteral("TAV_HISTORIQUE"),
                                                              QVariant(), QStringLiteral("3")}}));
    // Counting again gives 0, so the summary row is not itself counted as older than the day.
    QCOMPARE(lecture.CompterAvant(QDate(2024, 3, 15)), 0);
}

void TestLectureHistorique::csv() {
    TEntreeHistorique e;
    e.date = QDateTime(QDate(2025, 12, 31), QTime(9, 30, 5));
    e.auteur = {12, QStringLiteral("MARTIN Zoé"), QStringLiteral("ACCUEIL-1"),
                QStringLiteral("Gestion des utilisateurs")};
    e.changement = {OperationHistorique::Modification, QStringLiteral("GLB_MEDECIN"),
                    QStringLiteral("112"), QStringLiteral("LEROY \"Anne\""), kValeurs};
    // The header is checked byte for byte: each field in double quotes, fields separated by
    // semicolons, and the line ended by CRLF.
    QCOMPARE(EnteteCsvHistorique(),
             QByteArray("\xEF\xBB\xBF\"Date\";\"Utilisateur\";\"Poste\";\"\xC3\x89"
                        "cran\";"
                        "\"Op\xC3\xA9ration\";\"Table\";\"Cl\xC3\xA9\";\"Libell\xC3\xA9\";"
                        "\"Colonne\";\"Avant\";\"Apr\xC3\xA8s\"\r\n"));
    // The eight fields every line of this entry starts with. The date is day/month/year with
    // seconds, and the quotes inside the label are doubled.
    const QByteArray commun = "\"31/12/2025 09:30:05\";\"MARTIN Zo\xC3\xA9\";\"ACCUEIL-1\";"
                              "\"Gestion des utilisateurs\";\"Modification\";\"GLB_MEDECIN\";"
                              "\"112\";\"LEROY \"\"Anne\"\"\";";
    // One CSV line per value, each repeating the common fields. The secret value shows the same
    // marker in both columns, and a missing before value prints as empty quotes.
    QCOMPARE(
        LignesCsvHistorique(e),
        commun + "\"code_groupe\";\"2\";\"3\"\r\n" + commun +
            "\"mot_passe_medecin\";\"(secret modifi\xC3\xA9)\";\"(secret modifi\xC3\xA9)\"\r\n" +
            commun + "\"adresse\";\"\";\"1 rue de l'\xC3\x89glise\"\r\n");
    // With no values the entry still gives one line, with its three value fields empty.
    e.changement.valeurs.clear();
    e.changement.operation = OperationHistorique::Suppression;
    QCOMPARE(LignesCsvHistorique(e),
             QByteArray(commun).replace("Modification", "Suppression") + "\"\";\"\";\"\"\r\n");
}

void TestLectureHistorique::texte() {
    TEntreeHistorique e;
    e.date = QDateTime(QDate(2025, 12, 31), QTime(9, 30, 5));
    e.auteur = {12, QStringLiteral("MARTIN Zoé"), QStringLiteral("ACCUEIL-1"),
                QStringLiteral("Gestion des utilisateurs")};
    e.changement = {OperationHistorique::Modification, QStringLiteral("GLB_MEDECIN"),
                    QStringLiteral("112"), QStringLiteral("LEROY Anne"), kValeurs};
    // The first line joins the eight fields with " | ". Each value follows, indented by four
    // spaces, as "column : before -> after". The secret one shows only the marker, and a missing
    // before value leaves two spaces before the arrow.
    QCOMPARE(LignesTexteHistorique(e),
             QStringList({"31/12/2025 09:30:05 | MARTIN Zoé | ACCUEIL-1 | Gestion des "
                          "utilisateurs | Modification | GLB_MEDECIN | 112 | LEROY Anne",
                          "    code_groupe : 2 -> 3", "    mot_passe_medecin : (secret modifié)",
                          "    adresse :  -> 1 rue de l'Église"}));
}

QTEST_GUILESS_MAIN(TestLectureHistorique)
#include "tst_lecturehistorique.moc"
