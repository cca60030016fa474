#pragma once
// The part classes the part factory creates by the name a part record stores.
// Each class's file registers its creator in the table of PartClasses.cpp.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TPipe;
class TPipeKnot;
class TPipePart;
class TPipePath;

/// Creates a part of one class on the network: the segment of the record
/// (or nullptr) and its start knot (the service box stands on it).
using TPartCreator = std::function<std::unique_ptr<TPipePart>(TPipe& Net, TPipePath* Path, TPipeKnot* StartKnot)>;

/// The creator of the class named exactly Name; nullptr when it is not a part class.
const TPartCreator* FindPartCreator(const QString& Name);
