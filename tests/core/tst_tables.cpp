/*
 * Exercises the table-mapping layer against each test database. A table object declares typed
 * columns, builds its INSERT and UPDATE texts from them, and writes, updates or deletes one row
 * through a connection. Each test fills fields by name and calls Insert, Update, Delete or
 * Enregistrer. It then reads the row back through record sets or lookups to check what reached the
 * server. A scripted message service records every message the layer shows and queues the answers
 * it gives, so tests check both the data written and the text shown. Units opened with
 * StartTransaction cover commits, rollbacks and undo actions.
 */
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "core/GardeVie.h"
#include "support/BasesTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

namespace {
// Runs f and returns the message of the EErreur it throws, or an empty string when f returns
// normally. Other exception types pass through. Callers compare the result with an empty QString
// to tell success from failure.
QString messageLeve(const std::function<void()>& f) {
    try {
        f();
    } catch (const EErreur& e) {
        return e.message();
    }
    return QString();
}

// A mapping declared by hand on any table.
class TCTLibre : public TCTable {
public:
    // Columns whose name starts with "code" are declared Entier and all others TexteLong: for
    // {"code","nom","ville"} only the first is an integer. The insert text is not built here, so
    // callers must call BuildDefaultInsertString themselves before reading InsertString.
    TCTLibre(const QString& table, TCConnexion& cnx, const QStringList& colonnes)
        : TCTable(table, cnx) {
        for (const QString& c : colonnes)
            AddChamp(c, c.startsWith(QLatin1String("code")) ? GenreChamp::Entier
                                                            : GenreChamp::TexteLong);
    }
};

// GLB_GROUPE as a newer program version sees it, with a column this database lacks.
class TCTGroupeEtendu : public TCTable {
public:
    explicit TCTGroupeEtendu(TCConnexion& cnx) : TCTable(QStringLiteral("GLB_GROUPE"), cnx) {
        AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier);
        AddChamp(QStringLiteral("lib_groupe"), GenreChamp::TexteLong);
        // couleur_absente does not exist on the server. colonneAbsente expects it to be left out
        // of the built INSERT text and to be ignored when listed in Update.
        AddChamp(QStringLiteral("couleur_absente"), GenreChamp::Entier, 7);
        AddChamp(QStringLiteral("ordre"), GenreChamp::PetitEntier, 32767);
        // Built after every AddChamp so the text is derived from the full declared list, from
        // which colonneAbsente expects the missing column to be dropped.
        BuildDefaultInsertString();
    }
};

// Inserts one GLB_GROUPE row with the given label and no caller key. Returns the key read back
// from code_groupe, or -1 when Insert returns false. Insert(false) is the non-silent mode, so a
// refusal goes through the message service.
int nouveauGroupe(TCConnexion& cnx, const QString& libelle) {
    TCTGlb_Groupe t(cnx);
    t.NewRecord();
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(libelle);
    if (!t.Insert(false))
        return -1;
    // code_groupe is filled by Insert itself, so reading it here gives the key the server or its
    // generator drew.
    return t.FieldByName(QStringLiteral("code_groupe")).AsInteger();
}

// Returns "<absent>" when OpenRecordSet fails, which suppression relies on for a key with no row.
// Returns "<null>" when the label is NULL. The three outcomes stay distinct in comparisons.
QString libelleGroupe(TCConnexion& cnx, int code) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(
            QStringLiteral("SELECT lib_groupe FROM GLB_GROUPE WHERE code_groupe = :c"), rs, 0,
            {{QStringLiteral("c"), code}}))
        return QStringLiteral("<absent>");
    return rs->IsNull(QStringLiteral("lib_groupe")) ? QStringLiteral("<null>")
                                                    : rs->AsString(QStringLiteral("lib_groupe"));
}
} // namespace

// Each slot with a _data companion runs once per row of its data table. Most companions call
// BasesTest::ajouterDonnees for the standard set of database rows. insertRefuse_data and
// textesAllerRetour_data build their own, with a "base" column first and extra inputs after it.
class TestTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textesConstruits();
    void champs();

    void cleInseree_data() { BasesTest::ajouterDonnees(); }
    void cleInseree();
    void insertRefuse_data();
    void insertRefuse();
    void insertRefuseSansSurveillance_data() { BasesTest::ajouterDonnees(); }
    void insertRefuseSansSurveillance();
    void miseAJour_data() { BasesTest::ajouterDonnees(); }
    void miseAJour();
    void suppression_data() { BasesTest::ajouterDonnees(); }
    void suppression();
    void textesAllerRetour_data();
    void textesAllerRetour();
    void valeursTypees_data() { BasesTest::ajouterDonnees(); }
    void valeursTypees();
    void colonneAbsente_data() { BasesTest::ajouterDonnees(); }
    void colonneAbsente();
    void uniteAnnulee_data() { BasesTest::ajouterDonnees(); }
    void uniteAnnulee();
    void ecrituresDansUnite_data() { BasesTest::ajouterDonnees(); }
    void ecrituresDansUnite();
    void enregistrer_data() { BasesTest::ajouterDonnees(); }
    void enregistrer();
    void miseAJourDeuxPostes_data() { BasesTest::ajouterDonnees(); }
    void miseAJourDeuxPostes();
};

// Statement texts on a connection that is not connected (every declared column is written).
void TestTables::textesConstruits() {
    TCConnexion cnx;
    TCTLibre t(QStringLiteral("T"), cnx,
               {QStringLiteral("code"), QStringLiteral("nom"), QStringLiteral("ville")});
    // The insert text lists every declared column in declaration order, each with a named
    // parameter. The spaces after "T(", before ")" and at the end are part of the exact text
    // compared.
    t.BuildDefaultInsertString();
    QCOMPARE(t.InsertString(),
             QStringLiteral("INSERT INTO T( code, nom, ville ) VALUES ( :code, :nom, :ville ) "));

    // After ResetValues(false), nom and ville are flagged by hand and the key code gets a value.
    // The expected text puts only the two flagged columns in SET, with two spaces after SET, and
    // the key alone in WHERE.
    t.ResetValues(false);
    t.FieldByName(QStringLiteral("code")).SetAsInteger(12);
    t.FieldByName(QStringLiteral("nom")).Modifie = true;
    t.FieldByName(QStringLiteral("ville")).Modifie = true;
    QCOMPARE(t.BuildUpdateString(),
             QStringLiteral("UPDATE T SET  nom = :nom, ville = :ville WHERE code = :code"));

    // With every flag cleared again, an empty column list leaves nothing to write, so
    // BuildUpdateString throws. Update shows one message, its own header line followed by the
    // thrown text, before the exception reaches messageLeve.
    t.ResetValues(false);
    // Created before the failing call so the message shown by Update is recorded here and can be
    // read with textes().
    TServiceMessagesScripte service;
    const QString sansChamp = messageLeve([&] { t.Update(QString(), false); });
    QVERIFY2(sansChamp.startsWith(QStringLiteral("Appel a TCTable.Update sans champ à mettre à "
                                                 "jour.\r\nFunc: TCTable.BuildUpdateString")),
             qPrintable(sansChamp));
    QCOMPARE(service.textes(),
             QStringList{QStringLiteral(
                             "Impossible de mettre à jour l'enregistrement dans la table T\r\n") +
                         sansChamp});

    // A mapping with no columns: BuildDefaultInsertString throws an internal-error message naming
    // Champs.Count = 0 rather than building an empty column list.
    TCTLibre vide(QStringLiteral("T"), cnx, {});
    const QString aucun = messageLeve([&] { vide.BuildDefaultInsertString(); });
    QVERIFY2(aucun.startsWith(
                 QStringLiteral("Erreur interne\r\nAppel à TCTable.BuildDefaultInsertString "
                                "avec Champs.Count = 0\r\n")),
             qPrintable(aucun));
}

void TestTables::champs() {
    TCConnexion cnx;
    TCTGlb_Groupe g(cnx);
    // FieldByName ignores case. Both spellings return the same field object, compared by address.
    QCOMPARE(&g.FieldByName(QStringLiteral("LIB_GROUPE")),
             &g.FieldByName(QStringLiteral("lib_groupe")));
    // Fresh TCTGlb_Groupe fields hold their declared defaults: 32767 for ordre, -1 for
    // est_medecin, NULL for lib_groupe.
    QCOMPARE(g.FieldByName(QStringLiteral("ordre")).AsInteger(), 32767);
    QCOMPARE(g.FieldByName(QStringLiteral("est_medecin")).AsInteger(), -1);
    QVERIFY(g.FieldByName(QStringLiteral("lib_groupe")).IsNull());
    // An undeclared name throws instead of returning a placeholder field, and the message names
    // the column and the table.
    const QString inconnu = messageLeve([&] { g.FieldByName(QStringLiteral("Couleur")); });
    QVERIFY2(inconnu.startsWith(QStringLiteral("Le champ Couleur n'a pas été défini dans la table "
                                               "GLB_GROUPE\r\nFunc: TCTable.FieldByName")),
             qPrintable(inconnu));

    // 55 'a' characters plus five accented or symbol characters, each one UTF-16 unit, makes a
    // 60-character text.
    const QString soixante = QString(55, QLatin1Char('a')) + QStringLiteral("éèçœ€");
    TCTOpt_Param_Medecin o(cnx);
    o.FieldByName(QStringLiteral("mnemonique")).SetAsString(soixante);
    // mnemonique keeps only its first 50 characters on assignment, so the value read back is fifty
    // 'a' characters. lib_groupe keeps all 60, so the cut belongs to the column, not to the text.
    QCOMPARE(o.FieldByName(QStringLiteral("mnemonique")).AsString(), soixante.left(50));
    g.FieldByName(QStringLiteral("lib_groupe")).SetAsString(soixante);
    QCOMPARE(g.FieldByName(QStringLiteral("lib_groupe")).AsString(), soixante);

    // ResetValues(true) restores defaults. lib_groupe becomes NULL again, while inactif is both
    // flagged modified and given 0, unlike the clearing done by ResetValues(false).
    g.ResetValues(true);
    QVERIFY(g.FieldByName(QStringLiteral("lib_groupe")).IsNull());
    QVERIFY(g.FieldByName(QStringLiteral("inactif")).Modifie);
    QCOMPARE(g.FieldByName(QStringLiteral("inactif")).AsInteger(), 0);
}

void TestTables::cleInseree() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // The generator's value is read before any insert. The non-Firebird branch expects -1 here,
    // since those servers number rows themselves.
    const int avant = cnx.GenerateurGet(QStringLiteral("GGLB_GROUPE"), 0);
    const int premier = nouveauGroupe(cnx, QStringLiteral("premier"));
    const int second = nouveauGroupe(cnx, QStringLiteral("second"));
    QVERIFY(premier > 0);
    QVERIFY(second > premier);
    QCOMPARE(libelleGroupe(cnx, premier), QStringLiteral("premier"));
    QCOMPARE(libelleGroupe(cnx, second), QStringLiteral("second"));
    // On Firebird the first insert draws the next generator value: with avant 4, premier must be
    // 5.
    if (base->firebird()) {
        QCOMPARE(premier, avant + 1);
        // A new row's key is drawn by its INSERT; a key the caller gives is kept, and its
        // refused INSERT draws nothing.
        TCTGlb_Groupe t(cnx);
        t.NewRecord();
        QVERIFY(t.FieldByName(QStringLiteral("code_groupe")).IsNull());
        // A key the caller gives is kept, so reusing premier makes the INSERT fail as a duplicate
        // and Insert(true) throws. The generator still equals second, so the refused insert drew
        // no new value.
        t.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(premier);
        QVERIFY(!messageLeve([&] { t.Insert(true); }).isEmpty());
        QCOMPARE(cnx.GenerateurGet(QStringLiteral("GGLB_GROUPE"), 0), second);
    } else {
        // Here Insert ignores the key set by the caller and reports the server's own number. With
        // premier 5 and second 6, the row comes back as 7.
        QCOMPARE(avant, -1);
        // The key is NULL in the INSERT whatever it held: the server numbers the row.
        TCTGlb_Groupe t(cnx);
        t.NewRecord();
        t.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(premier);
        QVERIFY(t.Insert(false));
        QCOMPARE(t.FieldByName(QStringLiteral("code_groupe")).AsInteger(), second + 1);
    }
    // No insert above showed a message. The refused one ran in silent mode, so it only threw.
    QCOMPARE(service.messages.size(), 0);
}

// Three rows per database: the user declines the retry at once, accepts one retry then declines,
// or the insert runs silent and no question is asked. The length of reponses is also the number of
// questions expected.
void TestTables::insertRefuse_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QList<int>>("reponses");
    QTest::addColumn<bool>("silencieux");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::addRow("%s non", qPrintable(b)) << b << QList<int>{MsgResultat::Non} << false;
        QTest::addRow("%s oui puis non", qPrintable(b))
            << b << QList<int>{MsgResultat::Oui, MsgResultat::Non} << false;
        QTest::addRow("%s silencieux", qPrintable(b)) << b << QList<int>{} << true;
    }
}

// A text longer than its column: refused by both servers, again at each retry.
void TestTables::insertRefuse() {
    TAVADMIN_BASE_TEST(base);
    QFETCH(QList<int>, reponses);
    QFETCH(bool, silencieux);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // Answers are dequeued one per question, in order.
    for (int r : reponses)
        service.reponses.enqueue(r);
    TCTGlb_Groupe t(cnx);
    t.NewRecord();
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QString(300, QLatin1Char('x')));
    bool resultat = true;
    const QString leve = messageLeve([&] { resultat = t.Insert(silencieux); });
    QVERIFY(!leve.isEmpty());
    // Each accepted retry runs the INSERT again and fails again. "Oui" then "Non" therefore means
    // two questions, and silent mode means none.
    QCOMPARE(service.messages.size(), reponses.size());
    for (const DemandeMessage& m : std::as_const(service.messages)) {
        // Each question repeats the thrown message between a header line and a retry prompt. It is
        // titled with the program name, offers Yes/No, and has reprise set.
        QCOMPARE(m.texte, QStringLiteral(
                              "Impossible de créer l'enregistrement dans la table GLB_GROUPE\r\n") +
                              leve + QStringLiteral("\r\nRé-essayer ?"));
        QCOMPARE(m.titre, AppNames().Programme);
        QCOMPARE(m.drapeaux, int(MsgFlag::OuiNon));
        QVERIFY(m.reprise);
    }
    // The table is still empty, so no attempt, first or retried, left a row behind.
    QCOMPARE(cnx.lookupInt(QStringLiteral("count(*)"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("1 = 1")),
             0);
}

// Nobody to answer: the retry is refused at once, the run is marked failed, nothing is written.
void TestTables::insertRefuseSansSurveillance() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // With no message service the retry question cannot be asked, so Insert throws at once and the
    // application's exit code is set to 1.
    DefinirServiceMessages(nullptr);
    // Reset before, so an earlier test cannot leave codeSortie set. Reset after by the scope
    // guard, so this test's exit code 1 does not carry over to later tests.
    Application::reinitialiserArret();
    auto remettre = qScopeGuard([] { Application::reinitialiserArret(); });
    TCTGlb_Groupe t(cnx);
    t.NewRecord();
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QString(300, QLatin1Char('x')));
    QVERIFY(!messageLeve([&] { t.Insert(false); }).isEmpty());
    QCOMPARE(Application::codeSortie(), 1);
    QCOMPARE(cnx.lookupInt(QStringLiteral("count(*)"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("1 = 1")),
             0);
}

void TestTables::miseAJour() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    const int code = nouveauGroupe(cnx, QStringLiteral("avant"));
    TCTGlb_Groupe t(cnx);
    // ResetValues(true) restores every default. The column list given to Update then decides what
    // is written, so the 0 set into est_medecin never reaches the server.
    t.ResetValues(true);
    t.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(code);
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("après"));
    t.FieldByName(QStringLiteral("ordre")).SetAsInteger(4);
    t.FieldByName(QStringLiteral("est_medecin")).SetAsInteger(0);
    // Only the listed columns are written.
    QVERIFY(t.Update(QStringLiteral("  lib_groupe ,  ordre;"), false));
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx.OpenRecordSetWhere(QStringLiteral("GLB_GROUPE"), QStringLiteral("code_groupe"),
                                   code, rs));
    QCOMPARE(rs->AsString(QStringLiteral("lib_groupe")), QStringLiteral("après"));
    QCOMPARE(rs->AsInteger(QStringLiteral("ordre")), 4);
    // est_medecin still holds the -1 it was inserted with, since it was not listed.
    QCOMPARE(rs->AsInteger(QStringLiteral("est_medecin")), -1);
    rs.reset();

    // A NULL in a marked column writes NULL; the flags set by the list stay for the next call.
    t.FieldByName(QStringLiteral("lib_groupe")).SetNull();
    QVERIFY(t.Update(QString(), false));
    QCOMPARE(libelleGroupe(cnx, code), QStringLiteral("<null>"));

    // No row affected counts as one.
    t.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(code + 1000);
    QVERIFY(t.Update(QStringLiteral("ordre"), false));
    QVERIFY(service.messages.isEmpty());

    // An unknown name in the list throws from the field lookup. Update shows that message once,
    // under its own header.
    const QString inconnue =
        messageLeve([&] { t.Update(QStringLiteral("ordre inconnue"), false); });
    QVERIFY(inconnue.startsWith(
        QStringLiteral("Le champ inconnue n'a pas été défini dans la table GLB_GROUPE")));
    QCOMPARE(service.textes(),
             QStringList{
                 QStringLiteral(
                     "Impossible de mettre à jour l'enregistrement dans la table GLB_GROUPE\r\n") +
                 inconnue});
    service.vider();
    t.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(code);
    // Back to the real key, with a 300-character label that the server refuses. Update throws and
    // shows the refusal under the same header.
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QString(300, QLatin1Char('y')));
    const QString tropLong = messageLeve([&] { t.Update(QStringLiteral("lib_groupe"), false); });
    QVERIFY(!tropLong.isEmpty());
    QCOMPARE(service.textes(),
             QStringList{
                 QStringLiteral(
                     "Impossible de mettre à jour l'enregistrement dans la table GLB_GROUPE\r\n") +
                 tropLong});
    // Update failures are titled with TitreApplication(), where insert retry questions use
    // AppNames().Programme.
    QCOMPARE(service.messages[0].titre, TitreApplication());
    service.vider();
    // Silent mode still throws but shows nothing.
    QVERIFY(!messageLeve([&] { t.Update(QStringLiteral("lib_groupe"), true); }).isEmpty());
    QVERIFY(service.messages.isEmpty());
}

void TestTables::suppression() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    const int code = nouveauGroupe(cnx, QStringLiteral("à supprimer"));
    TCTGlb_Groupe t(cnx);
    // The row exists, so the delete succeeds and shows nothing. The next call uses the same flags
    // on a missing key to show the failure path.
    t.Delete(code, true, false);
    QCOMPARE(libelleGroupe(cnx, code), QStringLiteral("<absent>"));
    QVERIFY(service.messages.isEmpty());

    // A missing key makes the delete affect zero rows. Delete throws that count message and shows
    // it after a header naming the key and table.
    const QString leve = messageLeve([&] { t.Delete(424242, true, false); });
    QCOMPARE(leve,
             QStringLiteral("Le résultat de l'effacement de l'enregistrement est différent de 1."));
    QCOMPARE(
        service.textes(),
        QStringList{
            QStringLiteral("Erreur survenu au DELETE de la clé 424242 sur table : GLB_GROUPE\r\n") +
            leve});
    // The failed delete leaves no unit open on the connection.
    QVERIFY(!cnx.DansTransaction());
    service.vider();
    // With these flags the same missing key neither throws, since the call is not wrapped in
    // messageLeve, nor shows anything.
    t.Delete(424242, false, true);
    QVERIFY(service.messages.isEmpty());

    // Inside a caller's unit that rolls back, the row comes back.
    const int garde = nouveauGroupe(cnx, QStringLiteral("gardé"));
    // The delete joins the caller's open unit instead of ending it, which is why DansTransaction
    // is still true afterwards. Rollback with the ticket from StartTransaction then restores the
    // row.
    const int ticket = cnx.StartTransaction(QStringLiteral("appelant"));
    t.Delete(garde, true, false);
    QVERIFY(cnx.DansTransaction());
    cnx.Rollback(ticket);
    QCOMPARE(libelleGroupe(cnx, garde), QStringLiteral("gardé"));
}

void TestTables::textesAllerRetour_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("texte");
    // Repeats the seven-character pattern until at least 255 characters, then cuts to exactly 255.
    // 37 copies make 259, truncated to 255.
    QString long255;
    const QString motif = QStringLiteral("é'œ\\€%_");
    while (long255.size() < 255)
        long255 += motif;
    long255.truncate(255);
    for (const QString& b : BasesTest::disponibles()) {
        // Each text holds characters that would alter a statement if spliced in rather than bound:
        // quotes, backslashes, LIKE wildcards, accented letters and symbols, plus one
        // 255-character text.
        QTest::addRow("%s apostrophes", qPrintable(b))
            << b << QStringLiteral("l'avis d'O'Brien ''");
        QTest::addRow("%s antislash", qPrintable(b)) << b << QStringLiteral("C:\\Dossier\\n\\'x\\");
        QTest::addRow("%s pourcent", qPrintable(b)) << b << QStringLiteral("100 % sûr_ :p ?");
        QTest::addRow("%s accents", qPrintable(b)) << b << QStringLiteral("é è à ç ù Œœ € « » ÿ");
        QTest::addRow("%s 255", qPrintable(b)) << b << long255;
    }
}

// Every path that takes a value binds it: the text comes back as it went in.
void TestTables::textesAllerRetour() {
    TAVADMIN_BASE_TEST(base);
    QFETCH(QString, texte);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // The same text is read back by key, found by value with lookupInt and OpenRecordSetWhere, and
    // read with lookupString. Each path passes it as a bound parameter.
    const int code = nouveauGroupe(cnx, texte);
    QCOMPARE(libelleGroupe(cnx, code), texte);
    QCOMPARE(cnx.lookupInt(QStringLiteral("code_groupe"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("lib_groupe = :t"), {{QStringLiteral("t"), texte}}),
             code);
    QString lu;
    cnx.lookupString(QStringLiteral("lib_groupe"), QStringLiteral("GLB_GROUPE"),
                     QStringLiteral("code_groupe = :c"), lu, {{QStringLiteral("c"), code}});
    QCOMPARE(lu, texte);
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx.OpenRecordSetWhere(QStringLiteral("GLB_GROUPE"), QStringLiteral("lib_groupe"),
                                   texte, rs));
    QCOMPARE(rs->AsInteger(QStringLiteral("code_groupe")), code);
    rs.reset();

    TCTGlb_Groupe t(cnx);
    t.ResetValues(false);
    t.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(code);
    // Guillemets around the first 250 characters give at most 252 characters, and a value that
    // differs from the one stored.
    const QString autre = QStringLiteral("«") + texte.left(250) + QStringLiteral("»");
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(autre);
    QVERIFY(t.Update(QStringLiteral("lib_groupe"), false));
    QCOMPARE(libelleGroupe(cnx, code), autre);

    // Blob and short text through Execute, and an option's text through its mapping.
    cnx.Execute(
        QStringLiteral(
            "INSERT INTO WRK_JOURNAL (code_journal, descriptif, journal) VALUES (1, :d, :j)"),
        true, {{QStringLiteral("d"), texte}, {QStringLiteral("j"), QString(texte + texte)}});
    // The unfiltered SELECT expects its first row to be the one just written.
    QVERIFY(cnx.OpenRecordSet(QStringLiteral("SELECT descriptif, journal FROM WRK_JOURNAL"), rs));
    QCOMPARE(rs->AsString(QStringLiteral("descriptif")), texte);
    QCOMPARE(rs->AsString(QStringLiteral("journal")), texte + texte);
    rs.reset();
    TCTOpt_Param_Medecin o(cnx);
    o.NewRecord();
    o.FieldByName(QStringLiteral("mnemonique")).SetAsString(texte);
    o.FieldByName(QStringLiteral("valeur_chaine")).SetAsString(texte);
    // code_medecin is given -1 explicitly before the insert.
    o.FieldByName(QStringLiteral("code_medecin")).SetAsInteger(-1);
    QVERIFY(o.Insert(false));
    QVERIFY(cnx.OpenRecordSet(
        QStringLiteral("SELECT mnemonique, valeur_chaine FROM OPT_PARAM_MEDECIN "
                       "WHERE code_param_medecin = :c"),
        rs, 0,
        {{QStringLiteral("c"), o.FieldByName(QStringLiteral("code_param_medecin")).AsInteger()}}));
    // mnemonique comes back cut to 50 characters, since the field already cut it on assignment.
    // valeur_chaine comes back whole.
    QCOMPARE(rs->AsString(QStringLiteral("mnemonique")), texte.left(50));
    QCOMPARE(rs->AsString(QStringLiteral("valeur_chaine")), texte);
    // Neither messages nor recorded errors: every path above succeeded.
    QVERIFY(service.messages.isEmpty());
    QVERIFY(service.erreurs.isEmpty());
}

void TestTables::valeursTypees() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    const QDateTime quand(QDate(2024, 3, 5), QTime(14, 30, 15));
    // 5000 copies of one non-ASCII character, a long text for the journal column.
    const QString journal = QString(5000, QChar(0x00E9));
    TCTWrk_Journal j(cnx);
    j.NewRecord();
    j.FieldByName(QStringLiteral("type_element")).SetAsInteger(3);
    // A date and time to the second, compared whole after the round trip.
    j.FieldByName(QStringLiteral("date_action")).SetAsDateTime(quand);
    j.FieldByName(QStringLiteral("signature")).SetAsString(QStringLiteral("Dr Noël"));
    j.FieldByName(QStringLiteral("journal")).SetAsString(journal);
    QVERIFY(j.Insert(false));
    const int code = j.FieldByName(QStringLiteral("code_journal")).AsInteger();
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx.OpenRecordSetWhere(QStringLiteral("WRK_JOURNAL"), QStringLiteral("code_journal"),
                                   code, rs));
    QCOMPARE(rs->AsInteger(QStringLiteral("type_element")), 3);
    QCOMPARE(rs->AsDateTime(QStringLiteral("date_action")), quand);
    // Converting the raw column value with FieldAsDateTime must give the same result as
    // AsDateTime.
    QCOMPARE(TCConnexion::FieldAsDateTime(rs->Valeur(QStringLiteral("date_action"))), quand);
    QCOMPARE(rs->AsString(QStringLiteral("signature")), QStringLiteral("Dr Noël"));
    // descriptif was never set by the mapping, so the server stored NULL.
    QVERIFY(rs->IsNull(QStringLiteral("descriptif")));
    QCOMPARE(rs->AsString(QStringLiteral("journal")), journal);
    // Columns are found without regard to case; a missing one is told, every time it is asked.
    QVERIFY(rs->AColonne(QStringLiteral("SIGNATURE")));
    QCOMPARE(rs->AsString(QStringLiteral("SIGNATURE")), QStringLiteral("Dr Noël"));
    QVERIFY(!rs->AColonne(QStringLiteral("absente")));
    for (int fois = 0; fois < 2; ++fois)
        QCOMPARE(
            messageLeve([&] { rs->Valeur(QStringLiteral("absente")); }),
            QStringLiteral("La colonne absente ne fait pas partie du résultat de la requête."));
    rs.reset();

    // Only the key is set and two columns are nulled. The space-separated list writes NULL into
    // both and leaves signature as it was.
    j.ResetValues(false);
    j.FieldByName(QStringLiteral("code_journal")).SetAsInteger(code);
    j.FieldByName(QStringLiteral("date_action")).SetNull();
    j.FieldByName(QStringLiteral("type_element")).SetNull();
    QVERIFY(j.Update(QStringLiteral("date_action type_element"), false));
    QVERIFY(cnx.OpenRecordSetWhere(QStringLiteral("WRK_JOURNAL"), QStringLiteral("code_journal"),
                                   code, rs));
    QVERIFY(rs->IsNull(QStringLiteral("date_action")));
    QVERIFY(rs->IsNull(QStringLiteral("type_element")));
    QCOMPARE(rs->AsString(QStringLiteral("signature")), QStringLiteral("Dr Noël"));
}

void TestTables::colonneAbsente() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    TCTGroupeEtendu t(cnx);
    // couleur_absente is dropped from the built text because the database lacks it. ordre, which
    // exists, stays.
    QCOMPARE(t.InsertString(),
             QStringLiteral("INSERT INTO GLB_GROUPE( code_groupe, lib_groupe, ordre ) "
                            "VALUES ( :code_groupe, :lib_groupe, :ordre ) "));
    t.NewRecord();
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("étendu"));
    QVERIFY(t.Insert(false));
    const int code = t.FieldByName(QStringLiteral("code_groupe")).AsInteger();
    QCOMPARE(libelleGroupe(cnx, code), QStringLiteral("étendu"));
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("modifié"));
    // Listing the missing column next to a real one writes only the real one, and Update still
    // succeeds.
    QVERIFY(t.Update(QStringLiteral("lib_groupe couleur_absente"), false));
    QCOMPARE(libelleGroupe(cnx, code), QStringLiteral("modifié"));
    // Listing only the missing column succeeds and changes nothing.
    QVERIFY(t.Update(QStringLiteral("couleur_absente"), false));
    QCOMPARE(libelleGroupe(cnx, code), QStringLiteral("modifié"));
    QVERIFY(service.messages.isEmpty());
}

// After a rollback the unit's undo actions put the in-memory item back: code 0 again.
void TestTables::uniteAnnulee() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    struct Element {
        int code = 0;
        QString libelle;
    } element{0, QStringLiteral("nouveau")};
    // Everything until Commit runs inside one unit. The second insert throws, so Commit is skipped
    // and the catch rolls the unit back.
    const int ticket = cnx.StartTransaction(QStringLiteral("Valider"));
    try {
        TCTGlb_Groupe t(cnx);
        t.NewRecord();
        t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(element.libelle);
        // Insert(true) is silent, so the failing insert below throws without asking to retry.
        QVERIFY(t.Insert(true));
        element.code = t.FieldByName(QStringLiteral("code_groupe")).AsInteger();
        // Registers an undo action on the open unit. Rollback runs it, setting the in-memory code
        // back to 0 to match the row the rollback removed.
        cnx.AuRetourArriere([&element] { element.code = 0; });
        QVERIFY(element.code > 0);
        t.NewRecord();
        t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QString(300, QLatin1Char('z')));
        // The 300-character label is refused, so this throws.
        t.Insert(true);
        cnx.Commit(ticket);
    } catch (const EErreur&) {
        cnx.Rollback(ticket);
    }
    // Both effects of the rollback: the undo action ran, and the first inserted row is gone.
    QCOMPARE(element.code, 0);
    QCOMPARE(cnx.lookupInt(QStringLiteral("count(*)"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("1 = 1")),
             0);
    // A second apply writes it again.
    QVERIFY(nouveauGroupe(cnx, element.libelle) > 0);
    QCOMPARE(cnx.lookupInt(QStringLiteral("count(*)"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("1 = 1")),
             1);
}

namespace {
// Every group as "code:libellé:ordre:inactif", by code.
QStringList groupes(TCConnexion& cnx) {
    QStringList lignes;
    std::unique_ptr<TCRecordSet> rs;
    // An empty list when the query fails, so a failure compares unequal to any expected rows.
    if (!cnx.OpenRecordSet(QStringLiteral("SELECT code_groupe, lib_groupe, ordre, inactif FROM "
                                          "GLB_GROUPE ORDER BY code_groupe"),
                           rs))
        return lignes;
    // Only lib_groupe gets an explicit NULL marker. ordre and inactif are read through AsString.
    for (; !rs->Eof(); rs->Next())
        lignes.append(QString::number(rs->AsInteger(QStringLiteral("code_groupe"))) +
                      QLatin1Char(':') +
                      (rs->IsNull(QStringLiteral("lib_groupe"))
                           ? QStringLiteral("<null>")
                           : rs->AsString(QStringLiteral("lib_groupe"))) +
                      QLatin1Char(':') + rs->AsString(QStringLiteral("ordre")) + QLatin1Char(':') +
                      rs->AsString(QStringLiteral("inactif")));
    return lignes;
}
} // namespace

// Statements kept prepared through a unit: each row gets its own key and values, whatever the
// rows written before it with the same statement.
void TestTables::ecrituresDansUnite() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    QList<int> cles;
    const int ticket = cnx.StartTransaction(QStringLiteral("Unité"));
    TCTGlb_Groupe t(cnx);
    // Each label's length becomes its ordre: un 2, deux 4, trois 5, quatre 6.
    for (const QString& libelle : {QStringLiteral("un"), QStringLiteral("deux"),
                                   QStringLiteral("trois"), QStringLiteral("quatre")}) {
        t.NewRecord();
        t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(libelle);
        t.FieldByName(QStringLiteral("ordre")).SetAsInteger(libelle.size());
        QVERIFY(t.Insert(false));
        // Cle() is the key field, filled by Insert.
        cles.append(t.Cle().AsInteger());
    }
    // Even rows update lib_groupe only, odd rows inactif only. Both fields are set each time, so a
    // reused statement that also wrote the other column would show in the result.
    for (int i = 0; i < cles.size(); ++i) {
        t.ResetValues(false);
        t.Cle().SetAsInteger(cles[i]);
        t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("n° %1").arg(i));
        t.FieldByName(QStringLiteral("inactif")).SetAsInteger(-1);
        QVERIFY(t.Update(i % 2 ? QStringLiteral("inactif") : QStringLiteral("lib_groupe"), false));
    }
    // Row trois is removed inside the same unit.
    t.Delete(cles[2], false, false);
    cnx.Commit(ticket);
    // Keys drawn one after another in the unit are consecutive.
    QCOMPARE(cles[1], cles[0] + 1);
    // Row 0 got its new label and kept inactif 0. Row 1 kept deux but became inactif -1. Row 2 is
    // gone. Row 3 kept quatre with inactif -1. ordre is each label's length.
    QCOMPARE(groupes(cnx),
             (QStringList{QString::number(cles[0]) + QStringLiteral(":n° 0:2:0"),
                          QString::number(cles[1]) + QStringLiteral(":deux:4:-1"),
                          QString::number(cles[3]) + QStringLiteral(":quatre:6:-1")}));
    // After the unit the same mapping writes again, outside any unit.
    t.NewRecord();
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("cinq"));
    QVERIFY(t.Insert(false));
    QVERIFY(t.Cle().AsInteger() > cles[3]);
    QCOMPARE(libelleGroupe(cnx, t.Cle().AsInteger()), QStringLiteral("cinq"));
    // Commit closed the unit, so the last insert ran outside any unit.
    QVERIFY(!cnx.DansTransaction());
    QVERIFY(service.messages.isEmpty());
}

// The row save: an INSERT for key 0, an UPDATE otherwise, the key back to 0 on a rollback.
void TestTables::enregistrer() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    TGardeVie garde;
    int cle = 0;
    QString libelle = QStringLiteral("premier");
    TCTGlb_Groupe t(cnx);
    // The callback gets true for a new row, so ordre 9 is set only at the first save. The later
    // update leaves it, as the expected ":9" shows.
    const auto remplir = [&](bool nouvelle) {
        t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(libelle);
        if (nouvelle)
            t.FieldByName(QStringLiteral("ordre")).SetAsInteger(9);
    };
    // Key 0 means a new row: Enregistrer inserts and stores the drawn key back into cle.
    QVERIFY(t.Enregistrer(cle, garde, QStringLiteral("lib_groupe"), remplir));
    QVERIFY(cle > 0);
    const int premiere = cle;
    libelle = QStringLiteral("modifié");
    // A non-zero key updates, here only lib_groupe, and leaves the key unchanged.
    QVERIFY(t.Enregistrer(cle, garde, QStringLiteral("lib_groupe"), remplir));
    QCOMPARE(cle, premiere);
    QCOMPARE(groupes(cnx), QStringList{QString::number(cle) + QStringLiteral(":modifié:9:0")});

    int nouvelle = 0;
    const int ticket = cnx.StartTransaction(QStringLiteral("Unité"));
    // Inside a unit, key 0 inserts even with an empty column list. The rollback then sets the
    // caller's variable back to 0, so a further save would insert again.
    QVERIFY(t.Enregistrer(nouvelle, garde, QString(), remplir));
    QVERIFY(nouvelle > premiere);
    cnx.Rollback(ticket);
    QCOMPARE(nouvelle, 0);
    QCOMPARE(groupes(cnx).size(), 1);
    QVERIFY(service.messages.isEmpty());
}

namespace {
// LignesRequete gives one string per row with its values separated by '|', as the expected texts
// show, and NULL spelled <null>. Rows are joined with '/'.
QString groupe(TCConnexion& cnx, int code) {
    return LignesRequete(cnx,
                         QStringLiteral("SELECT lib_groupe, est_medecin, ordre, inactif FROM "
                                        "GLB_GROUPE WHERE code_groupe = ") +
                             QString::number(code),
                         QStringLiteral("<null>"))
        .join(QLatin1Char('/'));
}

// The row as read by key, kept so a later Update can compare against it. An empty TLigneLue comes
// back when the record set cannot be opened.
TLigneLue lireGroupe(TCConnexion& cnx, int code) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSetWhere(QStringLiteral("GLB_GROUPE"), QStringLiteral("code_groupe"), code,
                                rs))
        return {};
    return rs->Ligne();
}
} // namespace

// Two stations read the same row. A save writes only the columns that differ from the row as
// read, and only while those columns still hold what was read: another station's change of
// another column stays, a change of the same column (or a deletion) refuses the save without
// any message of its own, and nothing of it is written.
void TestTables::miseAJourDeuxPostes() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    auto autre = base->autreConnexion();
    QVERIFY(autre);
    TServiceMessagesScripte service;
    const int code = nouveauGroupe(cnx, QStringLiteral("Groupe"));
    // ordre 3 and inactif NULL form the state this station reads next.
    cnx.Execute(QStringLiteral("UPDATE GLB_GROUPE SET ordre = 3, inactif = NULL WHERE "
                               "code_groupe = :c"),
                false, {{QStringLiteral("c"), code}});
    const TLigneLue lue = lireGroupe(cnx, code);
    QCOMPARE(lue.value(QStringLiteral("lib_groupe")).toString(), QStringLiteral("Groupe"));
    // The other station changes ordre after the read.
    autre->Execute(QStringLiteral("UPDATE GLB_GROUPE SET ordre = 9 WHERE code_groupe = :c"), false,
                   {{QStringLiteral("c"), code}});

    // Every column given, as read but the label: only the label is written.
    TCTGlb_Groupe t(cnx);
    // Sets every field. Update with no list then compares each one with the row passed to it, and
    // writes only the columns that differ.
    const auto remplir = [&](const QString& libelle, const QVariant& inactif, int ordre = 3) {
        t.ResetValues(true);
        t.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(code);
        t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(libelle);
        t.FieldByName(QStringLiteral("est_medecin")).SetAsInteger(-1);
        t.FieldByName(QStringLiteral("ordre")).SetAsInteger(ordre);
        t.FieldByName(QStringLiteral("inactif")).Valeur = inactif;
    };
    const auto ecrire = [&](const TLigneLue& l) {
        // A failed QVERIFY inside is recorded as a test failure and returns from the inner lambda.
        // An empty result means Update neither threw nor returned false.
        return messageLeve([&] { QVERIFY(t.Update(QString(), false, &l)); });
    };
    remplir(QStringLiteral("Renommé"), QVariant());
    QCOMPARE(ecrire(lue), QString());
    // Only the label differs from the row as read, so ordre keeps the other station's 9.
    QCOMPARE(groupe(cnx, code), QStringLiteral("Renommé|-1|9|<null>"));

    // A column read NULL that gets the 0 read from it is filled only where still NULL: the
    // other station's value since stays, and that alone refuses nothing.
    TLigneLue apres = lue;
    // NoterEcrits copies what was just written into the read row, here the new label, so the copy
    // can serve as the base for the next save.
    t.NoterEcrits(apres);
    QCOMPARE(apres.value(QStringLiteral("lib_groupe")).toString(), QStringLiteral("Renommé"));
    remplir(QStringLiteral("Renommé"), 0);
    QCOMPARE(ecrire(apres), QString());
    // inactif was still NULL on the server, so the 0 is written.
    QCOMPARE(groupe(cnx, code), QStringLiteral("Renommé|-1|9|0"));
    // inactif goes back to NULL here and the other station then sets it to 1. The same save leaves
    // that 1 in place and still succeeds.
    cnx.Execute(QStringLiteral("UPDATE GLB_GROUPE SET inactif = NULL WHERE code_groupe = :c"),
                false, {{QStringLiteral("c"), code}});
    autre->Execute(QStringLiteral("UPDATE GLB_GROUPE SET inactif = 1 WHERE code_groupe = :c"),
                   false, {{QStringLiteral("c"), code}});
    QCOMPARE(ecrire(apres), QString());
    QCOMPARE(groupe(cnx, code), QStringLiteral("Renommé|-1|9|1"));
    // The base now records this station's last writes before the conflicting rename.
    t.NoterEcrits(apres);

    // The other station renames it; this one, with the label it read, renames it too.
    autre->Execute(QStringLiteral("UPDATE GLB_GROUPE SET lib_groupe = 'Ailleurs' WHERE "
                                  "code_groupe = :c"),
                   false, {{QStringLiteral("c"), code}});
    // The label differs from the one read while the server now holds Ailleurs, so the save is
    // refused.
    remplir(QStringLiteral("Ici"), 1);
    const QString attendu = QStringLiteral("L'enregistrement de clé ") + QString::number(code) +
                            QStringLiteral(" de la table GLB_GROUPE a été modifié ou supprimé sur "
                                           "un autre poste depuis son chargement.");
    // Caught by its own type, so the check also proves ELigneModifiee is the exception thrown.
    bool modifieeLevee = false;
    try {
        t.Update(QString(), false, &apres);
    } catch (const ELigneModifiee& e) {
        modifieeLevee = true;
        QCOMPARE(e.message(), attendu);
    }
    QVERIFY(modifieeLevee);
    // Nothing of the refused save was written: the row keeps the other station's label.
    QCOMPARE(groupe(cnx, code), QStringLiteral("Ailleurs|-1|9|1"));

    // Nothing differs from the row as read: no statement, even for a row gone since.
    const TLigneLue actuelle = lireGroupe(cnx, code);
    autre->Execute(QStringLiteral("DELETE FROM GLB_GROUPE WHERE code_groupe = :c"), false,
                   {{QStringLiteral("c"), code}});
    remplir(QStringLiteral("Ailleurs"), 1, 9);
    // Every field equals actuelle, so no statement runs and the deletion goes unnoticed.
    QCOMPARE(ecrire(actuelle), QString());
    // Something to write on a deleted row: refused the same way.
    remplir(QStringLiteral("Ici"), 0, 9);
    // Label and inactif now differ, so an UPDATE is attempted on the deleted row. It is refused
    // with the same message as a changed row.
    QCOMPARE(messageLeve([&] { t.Update(QString(), false, &actuelle); }), attendu);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT count(*) FROM GLB_GROUPE")),
             QStringList{QStringLiteral("0")});
    // The refusals threw without showing anything through the service.
    QVERIFY(service.messages.isEmpty());
    QVERIFY(service.erreurs.isEmpty());
}

// Runs the test object under a non-GUI application.
QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
