#pragma once
// A group holds other figures as one figure. A plain group draws, hits and
// edits its members one by one; a combined group draws and fills the outlines
// of all its members as one closed shape. The group's four points are the
// corners of its outline, the union of its members' bounds.
//
// Ownership: a group owns its members (nested groups included) and frees
// them with itself. Ungroup hands the members over to the drawing's figure
// list; the dissolved group then remembers them without owning them, so that
// undo can take them back (Regroup). A dissolved group owns nothing but
// itself, so freeing it never frees a member of the drawing.
//
// Record: the base record, then 20 the member count (informative), 90 the
// byte 1 only when combined, and one 150 blob per member holding the
// member's whole figure record, in member order.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

/// A group of figures drawn, moved and stored as one figure.
class TMetafile;

class TFigureGrp : public TFigure {
public:
  /// The class object of TFigureGrp.
  class TClass : public TFigureClassOf<TFigureGrp, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TFigureGrp"), &TFigure::StaticClass()) {}

  protected:
    TClass(QString Name, const TFigureClass* Parent) : TFigureClassOf(std::move(Name), Parent) {}
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TFigureGrp(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// An empty group of the drawing (Mode 1) with its defaults.
  TFigureGrp(TLayer* ALayer, TVRDrawing* ADrawing);
  /// Frees the members (nested groups emptied first).
  ~TFigureGrp() override;

  // --- Members -------------------------------------------------------------

  int32_t MemberCount() const { return static_cast<int32_t>(Members.size()); }
  /// Member Index (from 0); nullptr out of range.
  TFigure* GetMember(int32_t Index) const;
  /// Appends a member (the group owns it); clears OutlineValid and drops the region.
  void AddFigure(std::unique_ptr<TFigure> Figure);
  /// The union of the members' bounds becomes the four points (corners
  /// taken round the rectangle from the smallest x and y); PointCount 4.
  void UpdateOutline();
  /// GroupCombined := Flag and SetCombined(Flag) of every member.
  void SetCombinedAll(bool Flag);
  /// ReloadMembers := Flag and ReloadIndex := 0, in nested groups too.
  void SetReloadMembers(bool Flag);
  /// Adds the group itself when combined, else every member, opening nested
  /// plain groups.
  void CollectMembers(TFigureList& List);
  /// The first member (depth first, nested groups searched) named Name
  /// (case-sensitive); nullptr when none.
  TFigure* FindMemberByName(const QString& Name) const;
  /// Takes the first member named Name (case-sensitive, nested groups met
  /// before it searched the same way) out of the group without freeing it;
  /// Modified is set and the region dropped. nullptr when none.
  std::unique_ptr<TFigure> RemoveMemberByName(const QString& Name);
  /// Frees every member (nested groups emptied first) and empties the list.
  void ClearMembers();
  /// Empties the list without freeing the members, which the caller takes;
  /// drops the region.
  TFigureOwnedList ReleaseMembers();
  /// Replaces text in every text and note member, nested groups included.
  void ReplaceText(const QString& Search, const QString& Replacement);
  /// Every note member (nested groups searched) whose text equals Name gives
  /// way to a metafile figure of the group's drawing and layer, scaled evenly
  /// to fit the note and centred in it; the figure is added to the drawing
  /// and the note's text becomes empty. Nothing without a drawing.
  void ReplacePanelsByMetafile(const QString& Name, const TMetafile& Metafile);

  // --- Dissolving ------------------------------------------------------------

  /// Nothing with NoUngroup set, without a drawing or when already dissolved;
  /// otherwise SetCombinedAll(false), the group is deselected, every member is
  /// appended to the drawing's figure list and selected, Dissolved is set and
  /// the region dropped. The group remembers its members (DissolvedMembers).
  /// The caller takes the group itself out of the figure list.
  void Ungroup();
  /// Marks the group dissolved and hands its members (in member order) to
  /// the caller, remembering them; the combined mark is cleared and kept for
  /// Regroup. The drawing's undo uses it to put members back where they were.
  TFigureOwnedList Dissolve();
  /// The members handed to the drawing by Ungroup, in member order (not owned).
  const TFigureList& DissolvedMembers() const { return fDissolvedMembers; }
  /// A member handed to the drawing is about to be freed: forget it.
  void ForgetDissolvedMember(const TFigure* Figure);
  /// Takes the members back (in member order) after the drawing took them out
  /// of its figure list; clears Dissolved and the remembered list and makes
  /// the group combined again when it was before it was dissolved.
  void Regroup(TFigureOwnedList Owned);
  /// Frees a dissolved group without its members (it owns none of them then).
  static void DestroyDissolved(std::unique_ptr<TFigure> Group);

  // --- Overrides of the figure's operations --------------------------------

  void SetCombined(bool Flag) override;
  bool BreakIntoSegments(TFigureOwnedList& List) override;
  void SetBrushClear() override;
  void SetModified() override;
  void FreeRegion() override;
  void OffsetRegion(int32_t DX, int32_t DY) override;
  void SetHatchFill(uint8_t AHatchKind, TColor HatchColor, TColor BackColor, double Spacing) override;
  void SetGradientFill(uint8_t AGradientKind, TColor SecondColor, TColor FirstColor) override;
  void SetTextureFill(uint8_t ATextureIndex, int32_t AScale) override;
  /// Eight red grips: corners of the bounds (1, 3, 5, 7) and side midpoints (2, 4, 6, 8).
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void GetTypeName(QString& Text) override;
  void FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero) override;
  void DrawDimensionLines(TVRDrawEngine& Engine, bool Grayed) override;
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Vector) override;
  void SetDefaults() override;
  /// The base name, then a new name for every member.
  QString MakeUniqueName() override;
  /// Enters the rotate mode; true.
  bool EditDialog() override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  void Move(double DX, double DY) override;
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  void Mirror(const TDoublePoint& A, const TDoublePoint& B) override;
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  void SetStyleValue(int32_t Index, int32_t Value) override;
  bool SetPropertyValue(int32_t Id, const QString& Text, bool Flag, int32_t ByteValue, double Value) override;
  bool HitTest(double X, double Y) override;
  /// A new group in the same layer and drawing with a clone of every member.
  std::unique_ptr<TFigure> Clone() override;
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  void DrawExtras(TVRDrawEngine& Engine) override;
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  bool IsClosed() override { return GroupCombined != 0; }
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  /// Scales the group about the side or corner opposite the dragged grip.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// "Combined", "Ungroup", "Keep Ratio"; four tags reserved.
  void BuildContextMenu(QMenu* Menu, int32_t& Tag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// The class items, then UpdateOutline.
  void LoadTags(TStream& Stream) override;
  void ForgetLayer(const TLayer* ALayer) override;
  /// The base's, then every member and what it owns.
  void CollectOwnedFigures(std::vector<const TFigure*>& Out) const override;

  // --- Data ---------------------------------------------------------------

  /// The members in drawing order (owned; empty while dissolved).
  TFigureOwnedList Members;
  TNoted<uint8_t> GroupCombined{0};
  /// While set, reading the record refills the existing members in order.
  uint8_t ReloadMembers = 0;
  /// The group was ungrouped; its members belong to the drawing.
  uint8_t Dissolved = 0;
  /// The next member to refill while ReloadMembers is set.
  int32_t ReloadIndex = 0;
  /// The group cannot be ungrouped (the group lock, set by the host).
  uint8_t NoUngroup = 0;
  /// The four outline points match the members.
  uint8_t OutlineValid = 0;
  /// Drawn mirrored left to right about the middle of corners 1 and 2.
  TNoted<uint8_t> Mirrored{0};
  /// Draws, bounds and hit-tests as if scaled by this about the bounds' centre.
  TNoted<double> DrawScale{1.0};

protected:
  /// Writes the base record with the outline of Figures and the group items
  /// with Figures as the members (used by the block file writer too).
  void WriteGroupRecord(TStream& Stream, const std::vector<TFigure*>& Figures);
  /// The members' pointers in member order.
  std::vector<TFigure*> MemberPointers() const;
  /// Copies the group's own settings and clones of the members into Copy.
  void CloneMembersInto(TFigureGrp& Copy);

private:
  /// Before a scale by (SX, SY): a member that cannot take unequal factors
  /// (a circle) is replaced by one that can (an ellipse).
  void ReplaceMemberForScale(size_t Index, double SX, double SY);
  /// Reads one member record (tag 150).
  void ReadMember(const void* Value, int32_t Size);
  /// The union of the members' bounds; false when no member has bounds.
  bool MemberBounds(double& MaxX, double& MaxY, double& MinX, double& MinY);

  TFigureList fDissolvedMembers;
  /// GroupCombined before the group was dissolved.
  uint8_t fCombinedBeforeDissolve = 0;
};
