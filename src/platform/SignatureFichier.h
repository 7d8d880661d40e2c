#pragma once

#include <QString>

// What tells that a file changed since it was last read: one stat call, no time-zone work.
// A file replaced in one step (a new inode) or rewritten in place (a new modification or
// change time, or size) gets another signature.
struct TSignatureFichier {
    bool existe = false;
    bool dossier = false;
    qint64 inode = -1;
    qint64 taille = -1;
    qint64 modification = 0; // nanoseconds since the epoch
    qint64 changement = 0;   // nanoseconds since the epoch

    // Asks the file system; inside a group of reads, also remembers the answer.
    static TSignatureFichier De(const QString& chemin);
    // The same, but inside a group of reads a file already asked about is not asked again.
    static TSignatureFichier Actuelle(const QString& chemin);
    // Now, on the clock that stamps files (nanoseconds since the epoch).
    static qint64 Maintenant();
    // A content read at the instant lecture can stand for the file as long as its signature
    // stays the same, unless the file was written shortly before that read: file times are
    // coarse (up to two seconds on some file systems), so a second write in the same tick
    // would keep the signature.
    bool Stable(qint64 lecture) const;

    bool operator==(const TSignatureFichier&) const = default;
};

// A group of reads that sees one version of each file: while one lives, each file's signature
// is taken once (a start-up reads some hundred values from three files). Writes made through
// the program take a new signature; changes made by another program are seen after the group.
class TLectureGroupee {
public:
    TLectureGroupee();
    ~TLectureGroupee();
    TLectureGroupee(const TLectureGroupee&) = delete;
    TLectureGroupee& operator=(const TLectureGroupee&) = delete;
};
