#pragma once
// The product's small XML tools for the documents it exchanges with the gas
// distribution companies: text splitting, a text-building writer (one
// process-wide buffer with a stack of open elements) and TXmlInfo, a small
// element tree with a tolerant parser and a compact serializer.
//
// Neither tool knows character references beyond "&lt;" and "&gt;",
// namespaces, comments or CDATA. Texts are written as stored, without escaping.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/foundation/VRStrings.h"
#include "cad/foundation/VRTypes.h"

// ---------------------------------------------------------------------------
// Splitting (SplitInTwo is the foundation's, with the same rules)
// ---------------------------------------------------------------------------

/// Splits Text at Sep as SplitByChar does (carriage returns become blanks,
/// empty parts kept, a trailing separator adds an empty part); returns the count.
int32_t SplitOnChar(const QString& Text, TStringArray& Parts, QChar Sep);
/// Parts 0, 1 and 2 of SplitOnChar into the outputs; an output whose part does not exist keeps its value.
void SplitInThree(const QString& Text, QString& First, QString& Second, QString& Third, QChar Sep);

// ---------------------------------------------------------------------------
// Writer: each document is written between XmlReset and reading XmlBuffer.
// Main thread only; one document at a time.
// ---------------------------------------------------------------------------

/// The writer's output text.
QString& XmlBuffer();
/// Empties the buffer and the stack of open elements.
void XmlReset();
/// Appends "<Name Attributes>" and opens the element.
void XmlOpenTag(const QString& Name, const QString& Attributes = QString());
/// Closes the element opened last. Closing with nothing open is a caller error.
void XmlCloseTag();
/// Appends "<Name>Text</Name>", both trimmed; Text sanitised first when asked.
void XmlTextElement(const QString& Name, const QString& Text, bool Sanitize);
void XmlIntElement(const QString& Name, int64_t Value);
/// The number in general form, 15 significant digits, decimal comma (2,5; 3; 1E20).
void XmlFloatElement(const QString& Name, double Value);
void XmlAppendRaw(const QString& Text);
/// Deletes quotes, ampersands, apostrophes, angle brackets and every non-ASCII
/// character except the twelve Turkish letters ÇĞÖÜİŞçğöüış.
void XmlSanitize(QString& Text);

// ---------------------------------------------------------------------------
// Element tree
// ---------------------------------------------------------------------------

/// One element of a small XML tree; owns its children. A document's root is
/// named "Root" and holds the document's top elements.
class TXmlInfo {
public:
  /// Largest content (characters) and deepest nesting the parser accepts;
  /// past them it raises OXException.
  static constexpr qsizetype MaxInputLength = 4 * 1024 * 1024;
  static constexpr int MaxDepth = 128;
  static constexpr int MaxNodes = 200000;

  /// An element of that name with Content parsed into it (carriage returns,
  /// line feeds and character 15 removed first). Never fails on malformed
  /// input; OXException past the size, depth or element limits.
  TXmlInfo(const QString& Name, const QString& Content);
  /// The file's code page 1254 text parsed as Content; an empty document
  /// when the file cannot be read; OXException when it is too large.
  static std::unique_ptr<TXmlInfo> CreateFromFile(const QString& Name, const QString& FileName);
  ~TXmlInfo();
  TXmlInfo(const TXmlInfo&) = delete;
  TXmlInfo& operator=(const TXmlInfo&) = delete;

  TXmlInfo* Parent() const { return fParent; }
  const QString& Name() const { return fName; }
  void SetName(const QString& Name) { fName = Name; }
  /// The text as stored (see NodeText).
  const QString& Text() const { return fText; }
  void SetText(const QString& Text) { fText = Text; }
  const QStringList& AttributeNames() const { return fAttrNames; }
  const QStringList& AttributeValues() const { return fAttrValues; }
  int ChildCount() const { return static_cast<int>(fChildren.size()); }
  TXmlInfo* Child(int Index) const { return fChildren.at(static_cast<size_t>(Index)).get(); }

  /// Takes Node as a child: appended (Index -1) or inserted at Index.
  void AddChildNode(std::unique_ptr<TXmlInfo> Node, int Index = -1);
  /// A new child with that text (not parsed) and the attributes parsed from Attributes.
  TXmlInfo* AddChild(const QString& Name, const QString& Text, const QString& Attributes = QString());
  TXmlInfo* AddIntChild(const QString& Name, int32_t Value, const QString& Attributes = QString());
  void ClearChildren();
  /// Direct children of that name (case ignored).
  int CountChildren(const QString& Name) const;
  /// The K-th child of that name (case ignored; "name[k]" overrides K), the
  /// last one when there are fewer, nullptr when there is none.
  TXmlInfo* ChildByName(const QString& Name, int K = 1) const;
  /// Follows a dotted path ("Sonuc.Abone.AboneNo", parts may carry "[k]"); nullptr when a step is missing.
  TXmlInfo* NodeByPath(const QString& Path) const;
  /// The text with "&lt;" and "&gt;" (any case) decoded; nothing else is.
  QString NodeText() const;
  QString ChildText(const QString& Name, int K = 1) const;
  QString PathText(const QString& Path) const;
  /// name="value" pairs separated by one blank, values as stored.
  QString AttributesText() const;
  /// Replaces the attributes by those of an attribute text such as a="1" b=2 c='x'.
  void ParseAttributes(const QString& Text);
  /// Detaches Node from this node's children or from the first descendant
  /// (depth first) that holds it and hands it over; nullptr when not found.
  std::unique_ptr<TXmlInfo> RemoveDescendant(const TXmlInfo* Node);
  /// This node becomes the node at Path below it (name, text, attributes,
  /// children); false, changing nothing, when the path leads nowhere.
  bool AdoptPath(const QString& Path);
  /// Compact text: no line breaks, no escaping; a node named "Root" writes only its children.
  QString Serialize() const;

private:
  struct ParseContext;
  explicit TXmlInfo(const QString& Name);
  void ParseContent(ParseContext& Ctx, qsizetype Begin, qsizetype End, int Depth);
  void SerializeTo(QString& Out) const;

  TXmlInfo* fParent = nullptr;
  QString fName;
  QString fText;
  QStringList fAttrNames;
  QStringList fAttrValues;
  std::vector<std::unique_ptr<TXmlInfo>> fChildren;
};
