/*
 * Builds the demo practice's letter templates and writes them as RTF files. Modeles holds the
 * templates, Archives maps archived file names to the template they copy, and FichierCorbeille
 * names one deleted letter. Rtf turns a title and paragraph lines into a document, escaping all
 * text through echapperRtf. EcrireFichiers ties these together: it creates the Backup and
 * Corbeille subfolders, then writes every template, an archived copy for each archive entry, and
 * the deleted letter.
 */
#include "setup/ModelesDemo.h"

#include "core/Erreur.h"
#include "platform/ErreursSysteme.h"

#include <QDir>
#include <QFile>
#include <QStringConverter>

namespace ModelesDemo {

namespace {

// Letterhead placed at the top of every document Rtf builds.
const QString kEntete = QStringLiteral("Cabinet médical du Parc - 14 rue Pasteur - 69007 LYON");

// Backslashes and braces get a backslash in front, and other ASCII passes as is. Anything else
// becomes \' followed by its first Windows-1252 byte in two lowercase hex digits. A character for
// which the encoder returns nothing is written as the byte of '?'.
QByteArray echapperRtf(const QString& texte) {
    QStringEncoder cp1252("windows-1252");
    QByteArray sortie;
    for (const QChar c : texte) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            sortie += '\\';
            sortie += char(u);
        } else if (u < 128) {
            sortie += char(u);
        } else {
            const QByteArray octet = cp1252.encode(QString(c));
            const unsigned char b = octet.isEmpty() ? '?' : uchar(octet.at(0));
            sortie += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        }
    }
    return sortie;
}

void ecrire(const QString& chemin, const QByteArray& contenu) {
    QFile f(chemin);
    // Fails on an open error and also on a short write; the file is truncated first, so an
    // existing file is replaced.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenu) != contenu.size())
        throw EErreur(QStringLiteral("Impossible d'écrire le fichier ") + chemin +
                      QStringLiteral(".\r\nDétails : ") + TexteErreurFichier(f));
}

void creerDossier(const QString& chemin) {
    // mkpath also creates missing parents, so the templates folder itself comes into being with
    // its first subfolder.
    if (!QDir().mkpath(chemin))
        throw EErreur(QStringLiteral("Impossible de créer le dossier ") + chemin +
                      QLatin1Char('.'));
}

} // namespace

const QList<Modele>& Modeles() {
    // Built once on the first call; the returned reference stays valid for the program's life.
    // Only the care-sheet template has recette set, and of the nine templates one belongs to a
    // group and one is private.
    static const QList<Modele> modeles = {
        {QStringLiteral("certificat_medical.rtf"),
         QStringLiteral("Certificat médical"),
         Proprietaire::Public,
         {QStringLiteral("Je soussigné(e), [MEDECIN], certifie avoir examiné ce jour"),
          QStringLiteral("[CIVILITE] [NOM] [PRENOM], né(e) le [DATE_NAISSANCE]."),
          QStringLiteral("Certificat établi à la demande de l'intéressé(e) et remis en main "
                         "propre pour servir et valoir ce que de droit.")}},
        {QStringLiteral("certificat_sport.rtf"),
         QStringLiteral("Certificat de non contre-indication au sport"),
         Proprietaire::Public,
         {QStringLiteral("Je soussigné(e), [MEDECIN], certifie que [NOM] [PRENOM]"),
          QStringLiteral("ne présente pas, ce jour, de contre-indication cliniquement décelable "
                         "à la pratique de : [SPORT], y compris en compétition.")}},
        {QStringLiteral("courrier_confrere.rtf"),
         QStringLiteral("Lettre à un confrère"),
         Proprietaire::Public,
         {QStringLiteral("Cher confrère,"),
          QStringLiteral("Je vous adresse [CIVILITE] [NOM] [PRENOM], né(e) le [DATE_NAISSANCE], "
                         "pour [MOTIF]."),
          QStringLiteral("Je vous remercie de bien vouloir me tenir informé(e) de votre avis."),
          QStringLiteral("Bien confraternellement.")}},
        {QStringLiteral("adressage_cardiologue.rtf"),
         QStringLiteral("Adressage au cardiologue"),
         Proprietaire::Public,
         {QStringLiteral("Cher confrère,"),
          QStringLiteral("Merci de recevoir [NOM] [PRENOM] pour un bilan cardiologique : "
                         "[MOTIF]."),
          QStringLiteral("Antécédents : [ANTECEDENTS]"),
          QStringLiteral("Traitement en cours : [TRAITEMENT]")}},
        {QStringLiteral("compte_rendu_consultation.rtf"),
         QStringLiteral("Compte rendu de consultation"),
         Proprietaire::Public,
         {QStringLiteral("Patient : [NOM] [PRENOM]"), QStringLiteral("Motif : [MOTIF]"),
          QStringLiteral("Examen : [EXAMEN]"), QStringLiteral("Conclusion : [CONCLUSION]")}},
        {QStringLiteral("ordonnance_bizone.rtf"),
         QStringLiteral("Ordonnance bizone (ALD)"),
         Proprietaire::Public,
         {QStringLiteral("Prescriptions relatives au traitement de l'affection de longue durée "
                         "reconnue :"),
          QStringLiteral("[PRESCRIPTIONS_ALD]"),
          QStringLiteral("Prescriptions SANS RAPPORT avec l'affection de longue durée :"),
          QStringLiteral("[PRESCRIPTIONS]")}},
        {QStringLiteral("feuille_de_soins.rtf"),
         QStringLiteral("Feuille de soins papier (recette)"),
         Proprietaire::Public,
         {QStringLiteral("Feuille de soins - [NOM] [PRENOM]"), QStringLiteral("Actes : [ACTES]"),
          QStringLiteral("Montant : [MONTANT] €"),
          QStringLiteral("Mode de règlement : [REGLEMENT]")},
         true},
        {QStringLiteral("convocation_rdv.rtf"),
         QStringLiteral("Convocation à un rendez-vous"),
         Proprietaire::Groupe,
         {QStringLiteral("[CIVILITE] [NOM],"),
          QStringLiteral("Nous vous prions de bien vouloir vous présenter au cabinet le "
                         "[DATE_RDV] à [HEURE_RDV]."),
          QStringLiteral("Le secrétariat")}},
        {QStringLiteral("lettre_personnelle_lefebvre.rtf"),
         QStringLiteral("Courrier personnel du Dr Lefebvre"),
         Proprietaire::Prive,
         {QStringLiteral("Chère patiente, cher patient,"),
          QStringLiteral("Je serai absente du cabinet du [DATE_DEBUT] au [DATE_FIN] ; le "
                         "Dr Garnier assurera mon remplacement."),
          QStringLiteral("Dr Anne Lefebvre")}},
    };
    return modeles;
}

QList<QPair<QString, QString>> Archives() {
    // The second element must equal a Modele::fichier for EcrireFichiers to write the archive; two
    // of the three entries point to the same template.
    return {{QStringLiteral("certificat_medical.2023-09-14.rtf"),
             QStringLiteral("certificat_medical.rtf")},
            {QStringLiteral("certificat_medical.2024-01-08.rtf"),
             QStringLiteral("certificat_medical.rtf")},
            {QStringLiteral("courrier_confrere.ancienne version.rtf"),
             QStringLiteral("courrier_confrere.rtf")}};
}

QString FichierCorbeille() {
    return QStringLiteral("ancien_certificat_absence.rtf");
}

QByteArray Rtf(const QString& titre, const QStringList& lignes) {
    // Fixed header using code page 1252 to match the \'xx bytes echapperRtf produces, a single
    // Arial font, and 9-point text, since \fs counts half-points.
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036"
                   "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                   "\\viewkind4\\uc1\\pard\\f0\\fs18 ";
    // Letterhead, a blank line, then the title centred, bold and at 14 points; \b0 and \pard then
    // restore normal weight and left alignment, and the body stays at 11 points.
    r += echapperRtf(kEntete) + "\\par\r\n\\par\r\n\\qc\\b\\fs28 " + echapperRtf(titre) +
         "\\b0\\fs22\\par\r\n\\pard\\par\r\n";
    // Each line becomes its own paragraph, escaped like the title.
    for (const QString& l : lignes)
        r += echapperRtf(l) + "\\par\r\n";
    // Closing line written as ready-escaped RTF, ending with a bracketed date field like those in
    // the body.
    r += "\\par\r\nFait \\'e0 Lyon, le [DATE_JOUR]\\par\r\n}\r\n";
    return r;
}

void EcrireFichiers(const QString& dossierModeles) {
    const QDir dossier(dossierModeles);
    // Both subfolders are made first, so a folder that cannot be created stops everything before
    // any file is written.
    creerDossier(dossier.filePath(QStringLiteral("Backup")));
    creerDossier(dossier.filePath(QStringLiteral("Corbeille")));
    for (const Modele& m : Modeles())
        ecrire(dossier.filePath(m.fichier), Rtf(m.libelle, m.lignes));
    // Each archive is a copy of its template with a suffixed title; an archive naming no template
    // writes nothing.
    for (const auto& [archive, modele] : Archives()) {
        for (const Modele& m : Modeles())
            if (m.fichier == modele)
                ecrire(dossier.filePath(QStringLiteral("Backup/") + archive),
                       Rtf(m.libelle + QStringLiteral(" (version archivée)"), m.lignes));
    }
    // The deleted letter has its own text and is not among Modeles().
    ecrire(dossier.filePath(QStringLiteral("Corbeille/") + FichierCorbeille()),
           Rtf(QStringLiteral("Certificat d'absence"),
               {QStringLiteral("Je soussigné(e), [MEDECIN], certifie que [NOM] [PRENOM] n'a pu "
                               "se rendre à son travail le [DATE].")}));
}

} // namespace ModelesDemo
