/*
 * Generates fictitious patients and their clinical rows, in batches that each own one transaction
 * unit and one set of insert statements. ouvrirLot builds a Requetes, inserer takes a key from
 * TCles for each row and passes the patient to the per-table helpers, and fermerLot calls vider,
 * counts the rows and commits. Every random choice comes from the one mt19937 seeded in the
 * constructor, and the draws happen in a fixed order. As a result, the same seed and the same
 * cabinet give the same rows. kFrequences is read in parallel with TablesSimples, by index.
 */
#include "setup/Patients.h"

#include "setup/DonneesDemo.h"

#include "core/Erreur.h"

#include <QDateTime>

#include <vector>

namespace {

// A fixed reference day, used in place of the clock for ages, birth dates and consultation dates,
// so the output depends only on the seed.
const QDate kAujourdhui(2025, 1, 15);

// Splits on commas with no trimming, so the column lists must contain no spaces.
QStringList colonnes(const char* liste) {
    return QString::fromLatin1(liste).split(QLatin1Char(','));
}

// How often a patient has rows in a simple table (per thousand) and how many at most.
struct Frequence {
    int pourMille;
    int maximum;
};

// Entry t applies to TablesSimples()[t], so both lists must keep the same order and length (22
// each). For example, {700, 2} gives 70% of patients one or two SYN_SYNTHESE rows.
const Frequence kFrequences[] = {
    {700, 2}, // SYN_SYNTHESE
    {650, 8}, // ORD_ORDONNANCE
    {300, 3}, // QUE_INTERVIEW
    {150, 2}, // ANT_ALLERGIE
    {450, 4}, // COU_COURRIER_GENERE
    {250, 3}, // SIG_COLLATERAUX
    {40, 1},  // WRK_FILE_ATTENTE
    {500, 5}, // GED_DOCUMENT
    {100, 2}, // ARC_ARCHIVE
    {200, 3}, // FTI_FORMULAIRE
    {0, 2},   // SA_GROSSESSE: women of 15 to 45 only, below
    {750, 8}, // RCT_RECETTE
    {50, 1},  // PMSI_PATIENT
    {50, 2},  // UPS_ARCHIVE
    {30, 2},  // ACL_DOSSIER
    {100, 1}, // FTI_STATUT_DOSSIER
    {50, 2},  // QUE_CORBEILLE
    {500, 1}, // DOS_COMPLEMENT
    {60, 2},  // DOS_LIEN
    {350, 3}, // WRK_AGENDA_RDV
    {200, 1}, // DMP_ACCES
    {200, 1}, // DMP_INSC
};

} // namespace

const QList<QPair<QString, QString>>& TGenerateurPatients::TablesSimples() {
    // Built once, on first call. Its order also fixes the order of Requetes::simples and the
    // matching of kFrequences.
    static const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("SYN_SYNTHESE"), QStringLiteral("code_synthese")},
        {QStringLiteral("ORD_ORDONNANCE"), QStringLiteral("code_ordonnance")},
        {QStringLiteral("QUE_INTERVIEW"), QStringLiteral("code_interview")},
        {QStringLiteral("ANT_ALLERGIE"), QStringLiteral("code_allergie")},
        {QStringLiteral("COU_COURRIER_GENERE"), QStringLiteral("code_courrier_genere")},
        {QStringLiteral("SIG_COLLATERAUX"), QStringLiteral("code_collateraux")},
        {QStringLiteral("WRK_FILE_ATTENTE"), QStringLiteral("code_file_attente")},
        {QStringLiteral("GED_DOCUMENT"), QStringLiteral("code_document")},
        {QStringLiteral("ARC_ARCHIVE"), QStringLiteral("code_archive")},
        {QStringLiteral("FTI_FORMULAIRE"), QStringLiteral("code_fti_formulaire")},
        {QStringLiteral("SA_GROSSESSE"), QStringLiteral("code_grossesse")},
        {QStringLiteral("RCT_RECETTE"), QStringLiteral("code_recette")},
        {QStringLiteral("PMSI_PATIENT"), QStringLiteral("code_pmsi_patient")},
        {QStringLiteral("UPS_ARCHIVE"), QStringLiteral("code_ups_archive")},
        {QStringLiteral("ACL_DOSSIER"), QStringLiteral("code_acl_dossier")},
        {QStringLiteral("FTI_STATUT_DOSSIER"), QStringLiteral("code_statut_dossier")},
        {QStringLiteral("QUE_CORBEILLE"), QStringLiteral("code_corbeille")},
        {QStringLiteral("DOS_COMPLEMENT"), QStringLiteral("code_complement")},
        {QStringLiteral("DOS_LIEN"), QStringLiteral("code_lien")},
        {QStringLiteral("WRK_AGENDA_RDV"), QStringLiteral("code_agenda_rdv")},
        {QStringLiteral("DMP_ACCES"), QStringLiteral("code_acces")},
        {QStringLiteral("DMP_INSC"), QStringLiteral("code_insc")},
    };
    return tables;
}

// The statements of one batch: prepared when the batch's transaction begins.
struct TGenerateurPatients::Requetes {
    // Declared first, so the unit is constructed before the statements and destroyed after them.
    TUniteTravail unite;
    TInsertion patient, consultation, antecedent, commentaire, identifiant;
    std::vector<std::unique_ptr<TInsertion>> simples;

    explicit Requetes(TCConnexion& c)
        : unite(c, QStringLiteral("TGenerateurPatients")),
          patient(c, QStringLiteral("GLB_PATIENT"),
                  colonnes("code_patient,nom,prenom,date_naissance,nom_naissance,adresse,"
                           "code_postal,ville,numero_dossier,code_medecin")),
          consultation(c, QStringLiteral("CON_CONSULTATION"),
                       colonnes("code_consultation,code_patient,code_medecin,date_creation,"
                                "donnees,type_consultation,locked")),
          antecedent(c, QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                     colonnes("code_antecedent_patient,code_antecedent,code_patient")),
          commentaire(c, QStringLiteral("ANT_COMMENTAIRE_PATIENT"),
                      colonnes("code_commentaire_patient,code_antecedent,code_patient")),
          identifiant(c, QStringLiteral("SIG_INTERFACE"),
                      colonnes("code_sig_interface,code_patient,code_interface,identifiant")) {
        // One statement per simple table in the same order, so simples[t] belongs to
        // TablesSimples()[t].
        for (const auto& [table, cle] : TablesSimples())
            simples.push_back(std::make_unique<TInsertion>(
                c, table, QStringList{cle, QStringLiteral("code_patient")}));
    }

    void vider() {
        for (TInsertion* i : {&patient, &consultation, &antecedent, &commentaire, &identifiant})
            i->vider();
        for (const auto& s : simples)
            s->vider();
    }

    // fermerLot reads this after vider and adds it to m_lignes.
    qint64 lignes() const {
        qint64 n = patient.nombre() + consultation.nombre() + antecedent.nombre() +
                   commentaire.nombre() + identifiant.nombre();
        for (const auto& s : simples)
            n += s->nombre();
        return n;
    }
};

TGenerateurPatients::TGenerateurPatients(TCConnexion& connexion, TCles& cles, TCabinet cabinet,
                                         quint32 graine)
    : m_connexion(connexion), m_cles(cles), m_cabinet(std::move(cabinet)), m_alea(graine) {
    // Every later draw indexes these lists with entre(0, size - 1), which needs at least one
    // element (a zero size would be a modulo by zero).
    if (m_cabinet.medecins.isEmpty() || m_cabinet.antecedents.isEmpty() ||
        m_cabinet.typesConsultation.isEmpty() || m_cabinet.interfaces.isEmpty())
        throw EErreur(QStringLiteral("Le cabinet ne contient pas les données de référence "
                                     "nécessaires à la création des patients."));
    // Consultations draw their author from utilisateurs, so the doctors stand in when the cabinet
    // has no users.
    if (m_cabinet.utilisateurs.isEmpty())
        m_cabinet.utilisateurs = m_cabinet.medecins;
}

TGenerateurPatients::~TGenerateurPatients() = default;

void TGenerateurPatients::ouvrirLot() {
    // Must come before any inserer, which writes through m_requetes.
    m_requetes = std::make_unique<Requetes>(m_connexion);
}

void TGenerateurPatients::fermerLot() {
    // Counts are read after vider. The batch is then moved into a local, so its statements and
    // unit are destroyed once this returns (m_requetes is left null). If valider throws, m_lignes
    // is not updated.
    m_requetes->vider();
    const qint64 lignes = m_requetes->lignes();
    // The statements go before the commit, the transaction with the last of them.
    std::unique_ptr<Requetes> lot = std::move(m_requetes);
    lot->unite.valider();
    m_lignes += lignes;
}

void TGenerateurPatients::generer(int nombre, int parLot,
                                  const std::function<void(int)>& progression) {
    int fait = 0;
    while (fait < nombre) {
        // For example, nombre 12000 with parLot 5000 gives batches of 5000, 5000 and 2000, and
        // progression receives 5000, 10000 and 12000.
        const int lot = std::min(parLot, nombre - fait);
        ouvrirLot();
        for (int i = 0; i < lot; ++i) {
            Clinique clinique;
            // m_numero counts the patients this generator has already inserted, so the 1st, 26th,
            // 51st, … patients are complete.
            clinique.complet = (m_numero % 25) == 0;
            inserer(tirerIdentite(), clinique);
        }
        fermerLot();
        fait += lot;
        if (progression)
            progression(fait);
    }
}

void TGenerateurPatients::genererDemo() {
    // All 60 demo patients go into a single batch and commit: 58 drawn ones plus the two
    // duplicates below.
    ouvrirLot();
    QList<Identite> identites;
    for (int i = 0; i < 58; ++i) {
        identites.append(tirerIdentite());
        Clinique clinique;
        // Patients 0, 10, 20, 30, 40 and 50 are complete: six in all.
        clinique.complet = (i % 10) == 0;
        // The first two are the ones recorded twice: their history and identifiers are fixed.
        if (i < 2) {
            clinique.generique = false;
            // Uses history items 0 and 4 here and 1 and 5 below, so the cabinet needs at least six
            // history items and two gateways.
            clinique.antecedents = {m_cabinet.antecedents[i == 0 ? 0 : 4]};
            clinique.commentes = clinique.antecedents;
            // Zero-padded to six digits: 4100 gives "TAV004100" and 4101 gives "TAV004101".
            clinique.identifiants = {
                {m_cabinet.interfaces[1],
                 QStringLiteral("TAV%1").arg(4100 + i, 6, 10, QLatin1Char('0'))}};
        }
        inserer(identites.last(), clinique);
    }
    for (int i = 0; i < 2; ++i) {
        // A copy of an identity already inserted, altered slightly so that the two records differ
        // only in details.
        Identite double_ = identites[i];
        if (i == 0) {
            // The first space in the address becomes ", ", so "12 rue X" becomes "12, rue X".
            double_.adresse.replace(double_.adresse.indexOf(QLatin1Char(' ')), 1,
                                    QStringLiteral(", "));
            double_.dossier += QStringLiteral("-B");
        } else {
            // The second duplicate loses its birth name, has its address in capitals and gets the
            // file number D9001.
            double_.nomNaissance.clear();
            double_.adresse = double_.adresse.toUpper();
            double_.dossier = QStringLiteral("D900%1").arg(i);
        }
        Clinique clinique;
        clinique.complet = true;
        clinique.generique = false;
        // Each duplicate gets an extra item plus the original's item, and only the shared item
        // (index 1) carries a comment.
        clinique.antecedents = {m_cabinet.antecedents[i == 0 ? 1 : 5],
                                m_cabinet.antecedents[i == 0 ? 0 : 4]};
        clinique.commentes = {clinique.antecedents[1]};
        // Gives SIG771200 / SIG771201 and TAV008800 / TAV008801. The TAV values differ from the
        // originals' TAV004100 / TAV004101.
        clinique.identifiants = {{m_cabinet.interfaces[0], QStringLiteral("SIG%1").arg(771200 + i)},
                                 {m_cabinet.interfaces[1],
                                  QStringLiteral("TAV%1").arg(8800 + i, 6, 10, QLatin1Char('0'))}};
        inserer(double_, clinique);
    }
    fermerLot();
}

int TGenerateurPatients::entre(int min, int max) {
    // Both bounds are included and max must not be below min. For example, entre(8, 19) takes the
    // draw modulo 12 and adds 8.
    return min + int(m_alea() % quint32(max - min + 1));
}

bool TGenerateurPatients::chance(int pourMille) {
    // A value from 0 to 999 compared with pourMille: 0 is never true and 1000 is always true.
    return int(m_alea() % 1000) < pourMille;
}

const QString& TGenerateurPatients::parmi(const QStringList& liste) {
    // The list must not be empty.
    return liste.at(int(m_alea() % quint32(liste.size())));
}

TGenerateurPatients::Identite TGenerateurPatients::tirerIdentite() {
    // The draws happen in this fixed order. Adding or moving one changes every later patient for
    // the same seed.
    Identite id;
    id.femme = chance(520);
    id.nom = DonneesDemo::MajusculesSansAccents(parmi(DonneesDemo::NomsDeFamille()));
    id.prenom = parmi(id.femme ? DonneesDemo::PrenomsFeminins() : DonneesDemo::PrenomsMasculins());
    // Birth is between 30 days and 95 × 365 days before the reference day.
    id.naissance = kAujourdhui.addDays(-entre(30, 95 * 365));
    // Only women older than 25 × 365 days can have a birth name, and then one time in two.
    if (id.femme && id.naissance.daysTo(kAujourdhui) > 25 * 365 && chance(500))
        id.nomNaissance = DonneesDemo::MajusculesSansAccents(parmi(DonneesDemo::NomsDeFamille()));
    id.adresse = QString::number(entre(1, 120)) + QLatin1Char(' ') + parmi(DonneesDemo::Voies());
    const auto& villes = DonneesDemo::Villes();
    // Most patients live near the practice, in the Rhône.
    static const QList<int> proches = [&villes] {
        QList<int> l;
        for (int i = 0; i < villes.size(); ++i)
            if (villes[i].codePostal.startsWith(QLatin1String("69")))
                l.append(i);
        return l;
    }();
    // 60% of patients take a nearby town and the rest take any town.
    const DonneesDemo::Ville& v = chance(600)
                                      ? villes.at(proches.at(entre(0, int(proches.size()) - 1)))
                                      : villes.at(entre(0, int(villes.size()) - 1));
    id.codePostal = v.codePostal;
    id.ville = v.nom;
    id.medecin = m_cabinet.medecins.at(entre(0, int(m_cabinet.medecins.size()) - 1));
    return id;
}

int TGenerateurPatients::inserer(const Identite& id, const Clinique& clinique) {
    const int code = m_cles.suivante(QStringLiteral("GLB_PATIENT"));
    ++m_numero;
    // The default file number is "D" plus the key padded to six digits, so key 42 gives D000042.
    const QString dossier = id.dossier.isEmpty()
                                ? QStringLiteral("D%1").arg(code, 6, 10, QLatin1Char('0'))
                                : id.dossier;
    m_requetes->patient.inserer({code, id.nom, id.prenom, id.naissance,
                                 id.nomNaissance.isEmpty() ? QVariant() : QVariant(id.nomNaissance),
                                 id.adresse, id.codePostal, id.ville, dossier, id.medecin});
    // The helper order is part of the draw order, so it must stay the same for the output to be
    // reproducible.
    insererConsultations(code, id, clinique.complet);
    insererAntecedents(code, clinique);
    insererIdentifiants(code, clinique);
    insererTablesSimples(code, id, clinique.complet);
    return code;
}

QString TGenerateurPatients::texteConsultation() {
    // The three parts are separated by CRLF line breaks.
    return QStringLiteral("Motif : ") + parmi(DonneesDemo::Motifs()) +
           QStringLiteral(".\r\nExamen : ") + parmi(DonneesDemo::Examens()) +
           QStringLiteral(".\r\nConclusion : ") + parmi(DonneesDemo::Conclusions()) +
           QLatin1Char('.');
}

void TGenerateurPatients::insererConsultations(int patient, const Identite& id, bool complet) {
    // 15% of patients have no consultation and the others have 1 to 9. A complete patient always
    // has at least one.
    int nombre = chance(150) ? 0 : entre(1, 9);
    if (complet && nombre == 0)
        nombre = 1;
    // Dates spread over the patient's life, capped at 3650 days and at least 1. For example, a
    // patient 200 days old gets dates within the last 200 days.
    const qint64 vie =
        std::max<qint64>(1, std::min<qint64>(id.naissance.daysTo(kAujourdhui), 3650));
    const auto& types = m_cabinet.typesConsultation;
    for (int i = 0; i < nombre; ++i) {
        // Times run from 8:00 to 19:45 in quarter-hours.
        const QDateTime date(kAujourdhui.addDays(-entre(0, int(vie))),
                             QTime(entre(8, 19), entre(0, 3) * 15));
        // 80% of consultations go to the patient's own doctor. The rest go to a random user.
        const int medecin =
            chance(800)
                ? id.medecin
                : m_cabinet.utilisateurs.at(entre(0, int(m_cabinet.utilisateurs.size()) - 1));
        m_requetes->consultation.inserer({m_cles.suivante(QStringLiteral("CON_CONSULTATION")),
                                          patient, medecin, date, texteConsultation(),
                                          types.at(entre(0, int(types.size()) - 1)),
                                          date.date().daysTo(kAujourdhui) > 365 ? -1 : 0});
    }
}

void TGenerateurPatients::insererAntecedents(int patient, const Clinique& clinique) {
    // When generique is false, the fixed lists given in Clinique are used as they are.
    QList<int> antecedents = clinique.antecedents;
    QList<int> commentes = clinique.commentes;
    if (clinique.generique) {
        const auto& tous = m_cabinet.antecedents;
        // 25% of patients have no history and the others have 1 to 6 distinct items. The loop
        // redraws on duplicates, so the cabinet needs at least as many distinct items as are
        // drawn.
        int nombre = chance(250) ? 0 : entre(1, 6);
        if (clinique.complet && nombre == 0)
            nombre = 1;
        while (antecedents.size() < nombre) {
            const int a = tous.at(entre(0, int(tous.size()) - 1));
            if (!antecedents.contains(a))
                antecedents.append(a);
        }
        // Each item is commented with a 30% chance. For a complete patient, the first item is
        // commented whenever none has been yet.
        for (int a : antecedents)
            if (chance(300) || (clinique.complet && commentes.isEmpty()))
                commentes.append(a);
    }
    for (int a : antecedents)
        m_requetes->antecedent.inserer(
            {m_cles.suivante(QStringLiteral("ANT_ANTECEDENT_PATIENT")), a, patient});
    for (int a : commentes)
        m_requetes->commentaire.inserer(
            {m_cles.suivante(QStringLiteral("ANT_COMMENTAIRE_PATIENT")), a, patient});
}

void TGenerateurPatients::insererIdentifiants(int patient, const Clinique& clinique) {
    QList<QPair<int, QString>> identifiants = clinique.identifiants;
    if (clinique.generique) {
        // A complete patient always gets the first gateway's identifier, for example SIG1000042
        // for patient 42. The second gateway is used only if it exists, for 20% of patients.
        if (chance(600) || clinique.complet)
            identifiants.append(
                {m_cabinet.interfaces[0], QStringLiteral("SIG%1").arg(1000000 + patient)});
        if (m_cabinet.interfaces.size() > 1 && chance(200))
            identifiants.append({m_cabinet.interfaces[1],
                                 QStringLiteral("TAV%1").arg(patient, 6, 10, QLatin1Char('0'))});
    }
    for (const auto& [interface, valeur] : identifiants)
        m_requetes->identifiant.inserer(
            {m_cles.suivante(QStringLiteral("SIG_INTERFACE")), patient, interface, valeur});
}

void TGenerateurPatients::insererTablesSimples(int patient, const Identite& id, bool complet) {
    // Age in whole 365-day years.
    const int age = int(id.naissance.daysTo(kAujourdhui) / 365);
    const auto& tables = TablesSimples();
    for (int t = 0; t < tables.size(); ++t) {
        Frequence f = kFrequences[t];
        // Pregnancies are drawn at 12% only for women aged 15 to 45. A complete patient still gets
        // one row even outside that range.
        if (tables[t].first == QLatin1String("SA_GROSSESSE"))
            f.pourMille = (id.femme && age >= 15 && age <= 45) ? 120 : 0;
        // For example, DOS_COMPLEMENT {500, 1} gives half of patients exactly one row.
        int nombre = chance(f.pourMille) ? entre(1, f.maximum) : 0;
        if (complet && nombre == 0)
            nombre = 1;
        for (int i = 0; i < nombre; ++i)
            m_requetes->simples[t]->inserer({m_cles.suivante(tables[t].first), patient});
    }
}
