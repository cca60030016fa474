// What the site plan and the project checks ask of a plan: its outline
// polygons, the ring of walls of a site outline with the street on its bottom
// wall, the binding of a sheet copy, and the facts the checks test (building
// door, undefined rooms and units, stairs).

#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/VRCurves.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"

void TNet::RenewRegionShapes() { UpdateRegionShapes(GetEngine(), true); }

std::vector<TDoublePointArr> TNet::OutlinePolygons()
{
  std::vector<TDoublePointArr> out;
  for (const auto& region : Outlines) {
    if (region->OutlinePoints.empty())
      region->BuildFaceOutline();
    TDoublePointArr polygon;
    BezierPathToPolyline(region->OutlinePoints, polygon, 20);
    if (polygon.size() >= 3)
      out.push_back(std::move(polygon));
  }
  return out;
}

void TNet::AddWallPolyline(const TDoublePointArr& Points) { AddPathPolyline(Points); }

void TNet::SetBottomWallCaption(const QString& Caption)
{
  std::vector<TNetPath*> all;
  for (const auto& w : Paths)
    all.push_back(w.get());
  if (TNetPath* bottom = GetBottomPath(all))
    bottom->StreetName = Caption;
}

QStringList TNet::WallCaptions()
{
  QStringList out;
  for (const auto& w : Paths)
    out << w->StreetName;
  return out;
}

void TNet::BindToDrawing(IPlanProject* Project, TVRDrawing* D)
{
  Proje = Project;
  Drawing = D;
  if (D)
    Engine = D->GetDrawEngine();
  Refresh();
  RefreshShapes(GetEngine());
}

bool TNet::HasBuildingDoor()
{
  for (const auto& w : Paths)
    for (const auto& o : w->Openings)
      if (!o->Window && (w->Exterior || o->LabelKind == dlBuildingEntrance))
        return true;
  return false;
}

IPlanRegion* TNet::FindUndefinedRoom(bool Select)
{
  for (size_t i = 0; i < Rooms.size(); ++i) {
    bool via = false;
    if (!Rooms[i]->ReachesUndefinedRoom(via, nullptr))
      continue;
    if (Select) {
      SelKind = skRoom;
      SelIndex = static_cast<int32_t>(i) + 1;
    }
    return Rooms[i].get();
  }
  return nullptr;
}

bool TNet::HasUndefinedUnit()
{
  for (const auto& u : Units)
    if (u->UnitKind == ukUndefined)
      return true;
  return false;
}

