// What every settings page of the navigation table does, on a practice that the other program
// has used for years (the demo practice with what years of use leave in it), on every backend:
// - opened, then "&Fermer" with nothing changed: no refusal, no message, and the database
//   unchanged but for the rows that the page's apply writes by itself (listed below, with why);
// - it opens, its "&Appliquer" waits for a change, "&Annuler" (answered "Non") keeps the
//   stored values, "&Fermer" writes them, F1 opens its help, and a capture of it is written to
//   build/captures.
//
// A page registered in the navigation table is checked here without more code. The table's
// pages are joined by a sample page over a small data class, which holds the pattern to this
// contract even while no real page is registered.

#include "app/Main.h"
#include "app/Navigation.h"
#include "core/CConnexion.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "setup/HistoriqueVolume.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/CapturesAide.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/InstantaneBase.h"
#include "support/OngletsTest.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/Liaisons.h"
#include "ui/OptPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QtTest>

namespace {
const QString kQuestion =
    QStringLiteral("Le paramétrage a été modifié.\r\nVoulez-vous sauver les modifications ? ");

// Three practice options, the data of the sample page.
class TExemple {
public:
    explicit TExemple(TCConnexion& connexion)
        : m_libelle(connexion), m_actif(connexion), m_nombre(connexion) {}
    QString libelle;
    bool actif = false;
    int nombre = 0;

    bool Charger() {
        lire(m_libelle, QStringLiteral("EXEMPLE_LIBELLE"));
        lire(m_actif, QStringLiteral("EXEMPLE_ACTIF"));
        lire(m_nombre, QStringLiteral("EXEMPLE_NOMBRE"));
        libelle = m_libelle.valeur_chaine;
        actif = m_actif.AsBoolean();
        nombre = m_nombre.valeur_num;
        return true;
    }
    bool Sauver(bool avecTransaction) {
        m_libelle.valeur_chaine = libelle;
        m_actif.setAsBoolean(actif);
        m_nombre.valeur_num = nombre;
        return m_libelle.Sauver(avecTransaction) && m_actif.Sauver(avecTransaction) &&
               m_nombre.Sauver(avecTransaction);
    }

private:
    static void lire(TCOptionItem& item, const QString& mnemonique) {
        if (!item.Charger(-1, mnemonique, false)) {
            item.code_medecin = -1;
            item.mnemonique = mnemonique;
        }
    }
    TCOptionItem m_libelle, m_actif, m_nombre;
};

class TfOptExemple : public TfOptPage<TExemple> {
    Q_OBJECT
public:
    TfOptExemple(TContexte& contexte, QWidget* proprietaire)
        : TfOptPage<TExemple>(contexte, proprietaire) {
        auto* forme = new QFormLayout(Contenu());
        eLibelle = new QLineEdit(Contenu());
        eLibelle->setObjectName(QStringLiteral("eLibelle"));
        chkActif = new QCheckBox(QStringLiteral("Actif"), Contenu());
        chkActif->setObjectName(QStringLiteral("chkActif"));
        seNombre = new QSpinBox(Contenu());
        seNombre->setObjectName(QStringLiteral("seNombre"));
        forme->addRow(QStringLiteral("Libellé :"), eLibelle);
        forme->addRow(QString(), chkActif);
        forme->addRow(QStringLiteral("Nombre :"), seNombre);
        Lier(eLibelle, &TExemple::libelle);
        Lier(static_cast<QAbstractButton*>(chkActif), &TExemple::actif);
        Lier(seNombre, &TExemple::nombre);
    }

private:
    QLineEdit* eLibelle;
    QCheckBox* chkActif;
    QSpinBox* seNombre;
};

// The value a bound control shows, whatever its kind.
QVariant valeur(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->isChecked();
    if (auto* s = qobject_cast<const QSpinBox*>(w))
        return s->value();
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(w))
        return d->value();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentIndex();
    if (auto* r = qobject_cast<const QAbstractSlider*>(w))
        return r->value();
    if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model())
        return v->model()->index(0, 0).data();
    return QVariant();
}

// The first cell of a list, when the user can edit it in place.
QModelIndex celluleEditable(const QWidget* w) {
    auto* v = qobject_cast<const QAbstractItemView*>(w);
    if (!v || !v->model() || v->model()->rowCount() == 0)
        return QModelIndex();
    const QModelIndex i = v->model()->index(0, 0);
    return v->model()->flags(i).testFlag(Qt::ItemIsEditable) ? i : QModelIndex();
}

// Changes a bound control as the user would; false when it cannot change (a one-entry list).
bool modifier(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setFocus();
        e->end(false);
        QTest::keyClicks(e, e->maxLength() > e->text().size() ? QStringLiteral("x") : QString());
        if (e->maxLength() <= e->text().size())
            e->backspace();
        return true;
    }
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->moveCursor(QTextCursor::End);
        QTest::keyClicks(t, QStringLiteral("x"));
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();
        return true;
    }
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->value() < s->maximum() ? s->stepUp() : s->stepDown();
        return true;
    }
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        d->value() < d->maximum() ? d->stepUp() : d->stepDown();
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->count() < 2)
            return false;
        c->setCurrentIndex((c->currentIndex() + 1) % c->count());
        return true;
    }
    if (auto* r = qobject_cast<QAbstractSlider*>(w)) {
        r->triggerAction(r->value() < r->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                   : QAbstractSlider::SliderSingleStepSub);
        return true;
    }
    // A label edited in place, as the list's editor commits it.
    if (const QModelIndex i = celluleEditable(w); i.isValid()) {
        QString texte = i.data().toString();
        texte = texte.endsWith(QLatin1Char('x')) ? texte.chopped(1) : texte + QLatin1Char('x');
        return const_cast<QAbstractItemModel*>(i.model())->setData(i, texte);
    }
    return false;
}

// A control a user changes directly (not a command button, not read only).
bool modifiableDirectement(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isCheckable();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->count() > 1;
    return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QSpinBox*>(w) ||
           qobject_cast<QDoubleSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
           celluleEditable(w).isValid();
}
} // namespace

class TestPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void fermerSansChangement_data() { lignesPages(); }
    void fermerSansChangement();
    void contrat_data() { lignesPages(); }
    void contrat();

private:
    // One row a backend and a page: "base" and the page's place in the bar.
    void lignesPages();
    // The context of the row's backend, on its practice (built and loaded at its first row),
    // with the session of the practice's first user; false after a reported failure.
    bool preparer(const QString& backend);
    // The main window, shown, with its bar enabled and the global pages unlocked.
    void montrer(TfMain& f);
    // Opens the row's page through the main window's bar; null after a reported failure.
    TfOptGenericForm* ouvrir(TfMain& f, int pageBarre, int bouton);
    // Presses the page's buttons that open a dialog or a menu and closes each one at once;
    // "button → dialog title" for each.
    QStringList ouvrirDialogues(TfOptGenericForm& page);
    // The first bound control that can be changed, null when the page binds none.
    QWidget* controleModifiable(TfOptGenericForm& page);
    // A page made of lists binds nothing: the name of the first shown control, not among those
    // set aside, whose change the page takes as a change of its data, or that asks a question
    // when changed (demande); empty when there is none. The page is left changed.
    QString controleSonde(TfOptGenericForm& page, const QStringList& ecartes, bool& demande);

    TBasesParBackend m_bases;
    QTemporaryDir m_modeles;
    QSet<QString> m_basesChargees;
    // The last history row of the demo practice, before the pages write theirs.
    int m_dernierHistoriqueDemo = 0;
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
    QList<TEntreeNavigation> m_table;
};

void TestPages::initTestCase() {
    m_table = TableNavigation();
    // The sample page takes the first button that has no page yet.
    for (TEntreeNavigation& e : m_table) {
        if (e.fabrique)
            continue;
        e.fabrique = Page<TfOptExemple>();
        e.classe = QString::fromLatin1(TfOptExemple::staticMetaObject.className());
        e.aide = 77;
        break;
    }
    QVERIFY(QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES)));
}

void TestPages::lignesPages() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("pageBarre");
    QTest::addColumn<int>("bouton");
    for (const QString& base : BasesTest::disponibles())
        for (const TEntreeNavigation& e : std::as_const(m_table))
            if (e.fabrique)
                QTest::addRow("%s/%s", qPrintable(base), qPrintable(e.classe))
                    << base << e.pageBarre << e.bouton;
}

bool TestPages::preparer(const QString& backend) {
    TCConnexion* cnx = m_bases.connexion(backend);
    if (!cnx)
        return false;
    if (!m_basesChargees.contains(backend)) {
        // The help's pictures show the plain demo practice (scripts/captures-aide.sh).
        const bool demo = qEnvironmentVariableIsSet("TAVADMIN_CAPTURES_DEMO");
        if (!(demo ? ChargerCabinetDemo(*cnx) : ChargerCabinetAncien(*cnx)))
            return false;
        // The history page's picture shows changes.
        if (demo) {
            Demo::ChargerHistoriqueVolume(*cnx, 60);
            m_dernierHistoriqueDemo =
                cnx->lookupInt(QStringLiteral("max(code_historique)"),
                               QStringLiteral("TAV_HISTORIQUE"), QStringLiteral("1 = 1"));
        }
        m_basesChargees.insert(backend);
    }
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_ctx = std::make_unique<TContexteTest>(*cnx);
    if (!OuvrirSessionDemo(m_ctx->contexte()))
        return false;
    // A station in use has chosen its word processor and has its letter templates' folder.
    m_ctx->contexte().LocaleOption().SetWPNom(QStringLiteral("Open Office 1.x ou 2.x"));
    cnx->Params().Modele = m_modeles.path();
    // The global pages' password is not what is checked here.
    m_ctx->contexte().SuperviseurDeverrouille = true;
    m_ctx->messages().vider();
    return true;
}

void TestPages::montrer(TfMain& f) {
    // The main window locks the global pages when it is made.
    m_ctx->contexte().SuperviseurDeverrouille = true;
    f.tStart->blockSignals(true);
    f.resize(1024, 700);
    f.show();
    f.ActiverNavigation();
}

void TestPages::cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_doubles.reset();
}

void TestPages::cleanupTestCase() {
    m_bases.clear();
}

TfOptGenericForm* TestPages::ouvrir(TfMain& f, int pageBarre, int bouton) {
    f.nbMain->setCurrentIndex(pageBarre);
    f.ClicBouton(bouton);
    auto* page = qobject_cast<TfOptGenericForm*>(f.PageAffichee());
    const TServiceMessagesScripte& messages = m_ctx->messages();
    if (!page || !messages.messages.isEmpty() || !messages.erreurs.isEmpty()) {
        const QString texte = !messages.erreurs.isEmpty()    ? messages.erreurs.first().texte
                              : !messages.messages.isEmpty() ? messages.messages.first().texte
                                                             : QStringLiteral("page absente");
        QTest::qFail(qPrintable(QStringLiteral("La page ne s'ouvre pas : ") + texte), __FILE__,
                     __LINE__);
        return nullptr;
    }
    return page;
}

QWidget* TestPages::controleModifiable(TfOptGenericForm& page) {
    for (int i = 0; i < page.Liaisons().count(); ++i) {
        QWidget* w = page.Liaisons().at(i)->controle();
        if (!w->isVisibleTo(&page))
            MontrerOnglet(w);
        if (!w->isEnabled() || !w->isVisibleTo(&page))
            continue;
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->count() < 2)
            continue;
        return w;
    }
    return nullptr;
}

// The first row of each list is chosen, as a user clicks a row before editing it.
static void choisirPremieresLignes(TfOptGenericForm& page) {
    for (QAbstractItemView* v : page.Contenu()->findChildren<QAbstractItemView*>())
        if (v->isVisibleTo(&page) && v->model() && v->model()->rowCount() > 0 &&
            !v->currentIndex().isValid())
            v->setCurrentIndex(v->model()->index(0, 0));
}

QString TestPages::controleSonde(TfOptGenericForm& page, const QStringList& ecartes,
                                 bool& demande) {
    choisirPremieresLignes(page);
    const QList<QWidget*> controles = page.Contenu()->findChildren<QWidget*>();
    for (QWidget* w : controles) {
        if (w->objectName().isEmpty() || ecartes.contains(w->objectName()) ||
            !w->isVisibleTo(&page) || !w->isEnabled() || !modifiableDirectement(w))
            continue;
        const qsizetype avant = m_ctx->messages().textes().size();
        const bool change = modifier(w);
        demande = m_ctx->messages().textes().size() > avant;
        if (demande || (change && page.bExAppliquer->isEnabled()))
            return w->objectName();
    }
    return QString();
}

void TestPages::contrat() {
    QFETCH(QString, base);
    QFETCH(int, pageBarre);
    QFETCH(int, bouton);
    if (!preparer(base))
        return;
    const TEntreeNavigation& entree = *EntreeNavigation(m_table, pageBarre, bouton);
    TServiceMessagesScripte& messages = m_ctx->messages();
    TfMain f(m_ctx->contexte(), &m_table);
    montrer(f);

    // The history page's picture shows the demo practice's changes, not those of the pages
    // tried before it.
    if (qEnvironmentVariableIsSet("TAVADMIN_CAPTURES_DEMO") &&
        entree.classe == QLatin1String("TfOptHistorique")) {
        TCConnexion& cnx = m_ctx->contexte().Connexion();
        THistorique::Suspension suspension(cnx.Historique());
        cnx.Execute(QStringLiteral("DELETE FROM TAV_HISTORIQUE WHERE code_historique > :d"), true,
                    {{QStringLiteral("d"), m_dernierHistoriqueDemo}});
    }
    // Opens, as the class the table names, with nothing to apply.
    QPointer<TfOptGenericForm> page = ouvrir(f, pageBarre, bouton);
    if (!page)
        return;
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), entree.classe);
    QVERIFY(!page->bExAppliquer->isEnabled());
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    if (base == QLatin1String("firebird-embarque")) {
        // A page that loads its lists after showing draws them before it is pictured.
        if (const auto* attente = page->findChild<QWidget*>(QStringLiteral("pnlAttente")))
            QTRY_VERIFY(!attente->isVisible());
        const QPixmap capture = f.grab();
        QVERIFY(capture.save(QStringLiteral(TAVADMIN_CAPTURES "/") + entree.classe +
                             QStringLiteral(".png")));
        // The help's picture of the page (scripts/captures-aide.sh copies them into help/images).
        QVERIFY(capture.save(CheminCaptureAide(entree.aide)));
    }

    // F1: the page's help context.
    QTest::keyClick(page->Contenu(), Qt::Key_F1);
    QCOMPARE(m_doubles->aide.contextes, QList<int>{page->Tag()});
    QCOMPARE(page->Tag(), entree.aide);

    QWidget* controle = controleModifiable(*page);
    const bool sonde = !controle;
    if (sonde) {
        // Found by changing the page, which then starts again from what is stored. A control
        // that asks a question when changed is set aside: the contract answers only its own.
        QStringList ecartes;
        QString nomSonde;
        for (bool demande = true; demande;) {
            nomSonde = controleSonde(*page, ecartes, demande);
            ecartes << nomSonde;
            if (page->Modifie())
                messages.reponses.enqueue(MsgResultat::Non);
            page->bExCancel->click();
            QTRY_VERIFY(!page);
            messages.vider();
            messages.reponses.clear();
            page = ouvrir(f, pageBarre, bouton);
            QVERIFY(page);
            if (nomSonde.isEmpty())
                QSKIP("La page n'a aucun contrôle dont le changement la modifie.");
        }
        choisirPremieresLignes(*page);
        controle = page->findChild<QWidget*>(nomSonde);
        QVERIFY(controle);
    }
    const QString nom = controle->objectName();
    QVERIFY2(!nom.isEmpty(), "contrôle lié sans objectName");
    const QVariant charge = valeur(controle);

    // "&Appliquer" follows the difference with the loaded value.
    QVERIFY(modifier(controle));
    const QVariant modifiee = valeur(controle);
    QVERIFY(page->bExAppliquer->isEnabled());
    QVERIFY(page->Modifie());

    // "&Annuler" answered "Non": the question, the page goes, nothing is written.
    messages.reponses.enqueue(MsgResultat::Non);
    page->bExCancel->click();
    QCOMPARE(messages.textes().join(QStringLiteral(" | ")), kQuestion);
    QTRY_VERIFY(!page);
    messages.vider();
    page = ouvrir(f, pageBarre, bouton);
    QVERIFY(page);
    if (sonde)
        choisirPremieresLignes(*page);
    controle = page->findChild<QWidget*>(nom);
    QVERIFY(controle);
    QCOMPARE(valeur(controle), charge);

    // "&Fermer": written without a question; shown again as written.
    QVERIFY(modifier(controle));
    QCOMPARE(valeur(controle), modifiee);
    page->bExClose->click();
    QVERIFY2(messages.erreurs.isEmpty() && messages.messages.isEmpty(),
             qPrintable(messages.erreurs.isEmpty() ? messages.messages.value(0).texte
                                                   : messages.erreurs.value(0).texte));
    QTRY_VERIFY(!page);
    page = ouvrir(f, pageBarre, bouton);
    QVERIFY(page);
    QVERIFY(!page->bExAppliquer->isEnabled());
    if (sonde)
        choisirPremieresLignes(*page);
    controle = page->findChild<QWidget*>(nom);
    QCOMPARE(valeur(controle), modifiee);
}

namespace {
// What a page's apply writes by itself when "&Fermer" is pressed with nothing changed, page by
// page, with why; a row added is shown with the key [*] (the generator's next value).
QStringList ecrituresAttendues(const QString& classe) {
    static const QHash<QString, QStringList> ecritures = {
        // The sliders show a stored value outside 0 to 10 at 0, and NULL as 1; "&Fermer" writes
        // the three sliders. The steps are written back joined by ";", empty parts dropped.
        {QStringLiteral("TfOptConsultation"),
         {QStringLiteral("~ OPT_PARAM_MEDECIN [135] «NTO_CONSULTATION» valeur_num : 25 -> 0"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [136] «NTO_ORDONNANCE» valeur_num : -3 -> 0"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [137] «NTO_SYNTHESE» valeur_num : NULL -> 1"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [146] «EtapesConsultation» valeur_chaine : "
                         "«1;;99;2» -> «1;99;2»")}},
        // The three tree colours and the five heading styles that the user never saved are
        // written with the values the page showed.
        {QStringLiteral("TfOptPolicePlan"),
         {QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«COULEUR_SYNTH», code_medecin=10, "
                         "valeur_num=8454143, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«COULEUR_ATCD», code_medecin=10, "
                         "valeur_num=16777113, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«COULEUR_ORDO», code_medecin=10, "
                         "valeur_num=12639424, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PLAN_LEVEL1», code_medecin=10, "
                         "valeur_num=14, valeur_chaine=«{\\\\rtf1…"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PLAN_LEVEL2», code_medecin=10, "
                         "valeur_num=12, valeur_chaine=«{\\\\rtf1…"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PLAN_LEVEL3», code_medecin=10, "
                         "valeur_num=10, valeur_chaine=«{\\\\rtf1…"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PLAN_LEVEL4», code_medecin=10, "
                         "valeur_num=10, valeur_chaine=«{\\\\rtf1…"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PLAN_LEVEL5», code_medecin=10, "
                         "valeur_num=10, valeur_chaine=«{\\\\rtf1…")}},
        // The receipts box, unticked, is written for a user who never had the option.
        {QStringLiteral("TfOptCompta"),
         {QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«RECETTTE_ACTIVE», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL")}},
        // The types are written in the list's order, "ordre" = the row's position (a NULL
        // order sorts first); a default type that names no type shows, and is written as, the
        // n-th type of the list.
        {QStringLiteral("TfOptTelephone"),
         {QStringLiteral("~ OPT_PARAM_MEDECIN [23] «TypeTelPat4» valeur_num : 999 -> 3"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [24] «TypeTelCor4» valeur_num : NULL -> 3"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [1] «Domicile» ordre : 1 -> 2"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [2] «Portable» ordre : 2 -> 3"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [3] «Travail» ordre : 3 -> 4"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [4] «Fax» ordre : 4 -> 5"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [5] «Secrétariat» ordre : 5 -> 6"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [6] «Bip / Urgence» ordre : 6 -> 7"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [7] «Portable» ordre : 7 -> 8"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [8] «Fax» ordre : 8 -> 9"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [9] «Ligne d'astreinte…"),
          QStringLiteral("~ REF_TYPE_TELEPHONE [10] «» ordre : 9 -> 10")}},
        // The mail port that is not a port number is written as 25; the server name typed
        // empty is written empty; the preferences never saved are written as shown (the mail
        // password scrambled, its form differing from one save to the next).
        {QStringLiteral("TfOptPreferenceUtilisateur"),
         {QStringLiteral("~ OPT_PARAM_MEDECIN [140] «EMAIL_PORT» valeur_num : 99999 -> 25"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [141] «EMAIL_HOST» valeur_chaine : NULL -> «»"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«ITW_OBLIGATOIRE_FIN», "
                         "code_medecin=10, valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«ITW_ALARM_CANCEL», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«ORD_TEXT_ONLY», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«ITW_ALARM_SVG», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PMSI_ALARM_CANCEL», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PMSI_ACTIVITE», code_medecin=10, "
                         "valeur_num=1, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«optLISTE_MESPATIENTS», "
                         "code_medecin=10, valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«FT_VISUPDF», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«FT_FERMERPDF», code_medecin=10, "
                         "valeur_num=-1, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«FT_PRINTAUTOPDF», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PERSO_COU_SHOWSENDTO», "
                         "code_medecin=10, valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PERSO_COU_BT_PAR_MODELE», "
                         "code_medecin=10, valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«EMAIL_AUTH», code_medecin=10, "
                         "valeur_num=1, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«EMAIL_TLS», code_medecin=10, "
                         "valeur_num=1, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«EMAIL_ID», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=«»"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«EMAIL_PWD», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=«…")}},
        // A bank without a name is read as "sans nom" and saved back under that name.
        {QStringLiteral("TfOptComptaGlobal"),
         {QStringLiteral("~ RCT_BANQUE [12] NULL raison_sociale : NULL -> «sans nom»")}},
        // The rights of the user shown first that were never saved are written unticked.
        {QStringLiteral("TfUserGestion"),
         {QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PEUT_HPRIM», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PEUT_FTTOPDF», code_medecin=10, "
                         "valeur_num=0, valeur_chaine=NULL"),
          QStringLiteral("+ OPT_PARAM_MEDECIN [*] mnemonique=«PEUT_PROFILSORTIE», "
                         "code_medecin=10, valeur_num=0, valeur_chaine=NULL")}},
        // The table shown first (document categories) is written in its order, "ordre" = the
        // row's position.
        {QStringLiteral("TfOptTablesReferences"),
         {QStringLiteral("~ GED_CATEGORIE [8] «Biologie» ordre : 50 -> 8"),
          QStringLiteral("~ GED_CATEGORIE [9] «Biologie» ordre : 51 -> 9"),
          QStringLiteral("~ GED_CATEGORIE [10] «Biologie l'« ancien »…")}},
        // A stored value that is not the flag of a box is written as the box shows it; the
        // hidden CCAM version is always written as 10; a NULL practice option reads as -1.
        {QStringLiteral("TfOptPreferenceGenerale"),
         {QStringLiteral("~ OPT_PARAM_MEDECIN [30] «CONSULT_SAMEDAY» valeur_num : -1 -> 0"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [38] «JRN_INTERVANO» valeur_num : 100000 -> 0"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [39] «JRN_INTERVALL» valeur_num : 90 -> 0"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [40] «VERSION_CCAM» valeur_num : 999 -> 10"),
          QStringLiteral("~ OPT_PARAM_MEDECIN [148] «INC_QCM_INDEX» valeur_num : NULL -> -1")}},
        // The lists are written in their order (a NULL order sorts first), "ordre" = the row's
        // position, and a list with no filter stores 0.
        {QStringLiteral("TfOptListePatient"),
         {QStringLiteral("~ PAR_LISTE_PATIENT [1] «Liste standard» ordre : 1 -> 2"),
          QStringLiteral("~ PAR_LISTE_PATIENT [2] «Patients diabétiques» ordre : 2 -> 3"),
          QStringLiteral("~ PAR_LISTE_PATIENT [3] «Campagne antigrippale» ordre : 3 -> 4"),
          QStringLiteral("~ PAR_LISTE_PATIENT [4] «Liste standard» ordre : NULL -> 1"),
          QStringLiteral("~ PAR_LISTE_PATIENT [4] «Liste standard» code_filtre : NULL -> 0")}},
    };
    return ecritures.value(classe);
}

// The key of a row added is the generator's next one, whatever it is.
QStringList sansCleAjoutee(QStringList ecarts) {
    static const QRegularExpression cle(QStringLiteral("^(\\+ \\S+) \\[-?\\d+\\]"));
    for (QString& e : ecarts)
        e.replace(cle, QStringLiteral("\\1 [*]"));
    return ecarts;
}

// Everything the message service recorded, one line each.
QStringList toutCeQuiAEteDemande(const TServiceMessagesScripte& m) {
    QStringList l;
    for (const DemandeMessage& d : m.messages)
        l << QStringLiteral("message : ") + d.texte;
    for (const DemandeErreur& d : m.erreurs)
        l << QStringLiteral("erreur : ") + d.texte + QStringLiteral(" (") + d.emplacement +
                 QLatin1Char(')');
    for (const DemandeSaisie& d : m.invites)
        l << QStringLiteral("saisie : ") + d.invite;
    l.append(QStringList(m.demandesChoix.size(), QStringLiteral("choix")));
    l.append(QStringList(m.demandesMotDePasse.size(), QStringLiteral("mot de passe")));
    return l;
}
} // namespace

namespace {
// Buttons that only open a dialog or a menu, which the user may close without choosing
// anything: choosers of a folder, a font, a colour, a format, the advanced properties. Buttons
// that write, delete, merge, add or move are never pressed here.
const QRegularExpression kBoutonsDialogue(
    QStringLiteral("^(\\.\\.\\.|&?Propriétés avancées|Changer Format|Sélection Dossier|"
                   "&?Responsables.*|.*Accès DMP|Couleur.*|&?Police.*)$"));

// "..." of a shortcut's parameters starts the letter-code assistant, an outside program.
const QRegularExpression kBoutonsExclus(QStringLiteral("^BtRaccourciParam$"));

QString texteBouton(const QAbstractButton* b) {
    return b->text().trimmed();
}
} // namespace

namespace {
// Presses the button and closes the dialog or menu it opens as soon as it is shown; the
// dialog's title (or class), empty when none was opened.
QString ouvrirEtFermer(QAbstractButton* b) {
    QString vu;
    QTimer guet;
    guet.setInterval(10);
    QObject::connect(&guet, &QTimer::timeout, &guet, [&vu] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            return;
        vu = w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                        : w->windowTitle();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    });
    guet.start();
    b->click();
    guet.stop();
    QCoreApplication::processEvents();
    return vu;
}
} // namespace

QStringList TestPages::ouvrirDialogues(TfOptGenericForm& page) {
    QStringList ouverts;
    // Every tab is shown in turn, as a user looks through the page, then the first again.
    QList<QPair<QTabWidget*, int>> onglets;
    for (QTabWidget* t : page.Contenu()->findChildren<QTabWidget*>())
        onglets.append({t, t->currentIndex()});
    const auto parcourir = [&] {
        const QList<QAbstractButton*> boutons = page.Contenu()->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : boutons) {
            if (!b->isVisibleTo(&page) || ouverts.contains(b->objectName()))
                continue;
            if (qEnvironmentVariableIsSet("TAVADMIN_TEST_BOUTONS"))
                qInfo("bouton %s « %s »%s%s", qPrintable(b->objectName()), qPrintable(b->text()),
                      b->isEnabled() ? "" : " inactif", b->isCheckable() ? " à cocher" : "");
            if (!b->isEnabled() || b->isCheckable() ||
                !kBoutonsDialogue.match(texteBouton(b)).hasMatch() ||
                kBoutonsExclus.match(b->objectName()).hasMatch())
                continue;
            const QString vu = ouvrirEtFermer(b);
            ouverts << b->objectName();
            qInfo("%s → %s", qPrintable(texteBouton(b)),
                  qPrintable(vu.isEmpty() ? QStringLiteral("(aucun dialogue)") : vu));
        }
    };
    parcourir();
    for (const auto& [onglets_, courant] : std::as_const(onglets)) {
        for (int i = 0; i < onglets_->count(); ++i)
            if (onglets_->isTabEnabled(i) && i != courant) {
                onglets_->setCurrentIndex(i);
                parcourir();
            }
        onglets_->setCurrentIndex(courant);
    }
    return ouverts;
}

// Opened on the practice's data and closed with "&Fermer", nothing changed: the page refuses
// nothing, says nothing, and leaves the database as it was but for what its apply writes.
void TestPages::fermerSansChangement() {
    QFETCH(QString, base);
    QFETCH(int, pageBarre);
    QFETCH(int, bouton);
    if (!preparer(base))
        return;
    const TEntreeNavigation& entree = *EntreeNavigation(m_table, pageBarre, bouton);
    TServiceMessagesScripte& messages = m_ctx->messages();
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    TfMain f(m_ctx->contexte(), &m_table);
    montrer(f);

    const TInstantaneBase avant = TInstantaneBase::Prendre(cnx);
    QVERIFY2(avant.erreur().isEmpty(), qPrintable(avant.erreur()));
    QPointer<TfOptGenericForm> page = ouvrir(f, pageBarre, bouton);
    if (!page)
        return;
    QVERIFY(!page->bExAppliquer->isEnabled());
    // The dialogs its buttons open, each closed as it comes, change nothing either. The user
    // has waited for the lists that fill after the page is shown. Rows are chosen only where
    // choosing one changes nothing (on the accounting pages a choice marks the page modified)
    // and a button needs one: a letter template before its advanced properties.
    QTest::qWait(400);
    if (entree.classe == QLatin1String("TfOptModeleCourrier"))
        choisirPremieresLignes(*page);
    ouvrirDialogues(*page);
    QVERIFY2(toutCeQuiAEteDemande(messages).isEmpty(),
             qPrintable(toutCeQuiAEteDemande(messages).join(QStringLiteral(" | "))));
    QVERIFY2(!page->bExAppliquer->isEnabled(),
             "un dialogue fermé sans rien changer modifie la page");
    // A page that hides "&Fermer" is left by "&Annuler", which asks nothing without a change.
    QPushButton* sortie = page->bExClose->isVisibleTo(page) ? page->bExClose : page->bExCancel;
    sortie->click();
    QVERIFY2(toutCeQuiAEteDemande(messages).isEmpty(),
             qPrintable(toutCeQuiAEteDemande(messages).join(QStringLiteral(" | "))));
    QTRY_VERIFY2(!page, "la page reste ouverte après « &Fermer »");
    const QStringList ecarts = sansCleAjoutee(avant.Differences(TInstantaneBase::Prendre(cnx)));
    const QStringList attendues = ecrituresAttendues(entree.classe);
    // An expected line that ends with "…" stands for every line that begins with it.
    const auto prevu = [](const QString& attendue, const QString& ecart) {
        return attendue.endsWith(QChar(0x2026)) ? ecart.startsWith(attendue.chopped(1))
                                                : ecart == attendue;
    };
    QStringList inattendus, absentes;
    for (const QString& e : ecarts)
        if (std::none_of(attendues.begin(), attendues.end(),
                         [&](const QString& a) { return prevu(a, e); }))
            inattendus << e;
    for (const QString& a : attendues)
        if (std::none_of(ecarts.begin(), ecarts.end(),
                         [&](const QString& e) { return prevu(a, e); }))
            absentes << a;
    for (const QString& e : std::as_const(inattendus))
        qInfo("écart inattendu : %s", qPrintable(e));
    QVERIFY2(inattendus.isEmpty() && absentes.isEmpty(),
             qPrintable(QStringLiteral("\nÉcarts inattendus dans la base :\n  ") +
                        inattendus.mid(0, 40).join(QStringLiteral("\n  ")) +
                        (inattendus.size() > 40 ? QStringLiteral("\n  …") : QString()) +
                        QStringLiteral("\nÉcritures attendues absentes :\n  ") +
                        absentes.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
