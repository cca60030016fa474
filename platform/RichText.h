#pragma once
// Rich text in the rich-text format (RTF), the stand-in for the rich-edit
// control's load and save: the subset the rich-text figure and its editor
// use is read into a QTextDocument and written back from one.
//
// Read and written: fonts, sizes, bold, italic, underline, strike-out,
// colours, sub- and superscript, paragraph alignment, bullets and numbering
// (with their start), paragraphs, line breaks, tabs, \u and \'hh characters
// (code page 1254, or 1252 where the document or the font says so) and the
// document's language (\deflang). Pictures, embedded objects, field
// instructions and every other destination are stepped over; nothing in the
// text is ever run or opened.
//
// RTF comes from files and records: group nesting, the data's size, \bin
// lengths and every number are bounded, so no input can crash or stall.

#include <QByteArray>
#include <QString>
#include <cstdint>

class QTextDocument;
class QTextListFormat;

/// Deepest group nesting a document may have.
inline constexpr int32_t MaxRtfDepth = 100;
/// Largest document read (bytes).
inline constexpr qsizetype MaxRtfBytes = 16 * 1024 * 1024;
/// Name of the document property holding the language id (\deflang); absent when none was given.
inline constexpr const char* RtfLanguageProperty = "rtfLanguage";

/// The first number of a numbered list (1 unless set).
int32_t ListStart(const QTextListFormat& Format);
void SetListStart(QTextListFormat& Format, int32_t Start);

/// Reads Rtf into Document, replacing its content. Bytes that do not start
/// with "{\rtf" are taken as plain cp1254 text (as the rich-edit control
/// does). False with Error set, Document unchanged, when the data breaks a
/// limit (size, nesting).
bool ReadRtf(const QByteArray& Rtf, QTextDocument& Document, QString* Error = nullptr);

/// The document as RTF (code page 1254; characters outside it as \u).
QByteArray WriteRtf(const QTextDocument& Document);
