/*
 * Holds the main window's actions as constant data and answers lookups on it. kTable has one row
 * per action; kBars lists the row names of each strip in button order, so the name is the only
 * link between the two and must be spelled alike in both. Menus come from walking MainActionTable;
 * a strip is resolved from BarNames through BarLayout to its names, and through FindMainAction to
 * the rows. Nothing changes after construction, and the lookups hand out references or pointers
 * into storage that lasts as long as the program.
 */
#include "app/MainActions.h"

#include <map>

namespace {

// Short name for the commonest flag, to keep the rows readable. Flags are single bits joined with
// |: D | mafSeparatorBefore is 1 + 128 = 129, and mnuOluHacim carries 1 + 32 + 64 = 97. Row fields
// are filled by position, so an absent Menu, Hint or Shortcut needs an explicit nullptr. Captions
// hold Turkish letters and have to be decoded as UTF-8, while names are plain ASCII.
constexpr uint32_t D = mafNeedsDocument;

// Menus in their order, items in menu order. A row without menu is a
// button of a strip (BarLayout).
const std::vector<TMainActionDef> kTable = {
    // "Dosya"
    {"tbNew", "Dosya", "Yeni Proje", "Yeni Proje", nullptr, mafNone},
    {"tbOpen", "Dosya", "Proje Aç...", "Proje Aç", nullptr, mafNone},
    {"tbSave", "Dosya", "Kaydet", "Projeyi Kaydet", nullptr, D},
    {"mnuSaveAs", "Dosya", "Farklı Kaydet...", nullptr, nullptr, D},
    {"tadilat1", "Dosya", "Sıfır Projeden İlave Proje Başlat", nullptr, nullptr, D},
    {"tbBirlestir", "Dosya", "Birleştir", "Birleştir", nullptr, D | mafSeparatorBefore},
    {"mnuTekrarBirlestir", "Dosya", "Tekrar Birleştir", nullptr, nullptr, D},
    {"mnuKapat", "Dosya", "Kapat", nullptr, nullptr, mafSeparatorBefore},
    // "Proje"
    {"mnuProjeBilgileri", "Proje", "Proje Bilgileri", nullptr, nullptr, D},
    {"mnuFirmaGuncelle", "Proje", "Firma Bilgilerini Güncelle", nullptr, nullptr, D},
    {"mnuVaziyetYeniden", "Proje", "Vaziyet Planını Yeniden Oluştur", nullptr, nullptr, D},
    {"mnuServisBasinci21", "Proje/Canlı Hat Servis Basıncı", "21 mbar yap", nullptr, nullptr, D},
    {"mnuServisBasinci300", "Proje/Canlı Hat Servis Basıncı", "300 mbar yap", nullptr, nullptr, D},
    {"mnuCihazBildirim", "Proje", "Cihaz Bildirim Formu", nullptr, nullptr, mafDisabled | mafSeparatorBefore},
    {"mnuGenelTuketim", "Proje", "Genel Tüketim Raporu", nullptr, nullptr, mafDisabled},
    {"tbMalzeme", "Proje", "Malzeme Listesi", "Malzeme Listesi", nullptr, D | mafSeparatorBefore},
    // "Düzenle"
    {"tbCopy", "Düzenle", "Kopyala", "Kopyele", "Ctrl+C", D},
    {"tbPaste", "Düzenle", "Yapıştır", "Yapıştır", "Ctrl+V", D},
    {"mnuPasteMirrored", "Düzenle", "Aynalayarak Yapıştır", nullptr, "Ctrl+B", D},
    {"mnuSil", "Düzenle", "Sil", nullptr, "Del", D},
    {"tbUndo", "Düzenle", "Geri Al", "Geri Al", "Ctrl+Z", D | mafSeparatorBefore},
    {"mnuRedo", "Düzenle", "Yinele", nullptr, "Ctrl+Y", D},
    {"mnuMimariSil", "Düzenle", "Mimari Planı Sil", nullptr, nullptr, D | mafSeparatorBefore},
    {"mnuTesisatSil", "Düzenle", "Tüm Tesisatı Sil", nullptr, nullptr, D},
    {"mnuMerdivenKopyala", "Düzenle", "Alt katın merdiven sistemini kopyala", nullptr, nullptr, D},
    {"mnuSagaCevir45", "Düzenle/Mimari Planı Sağa Çevir", "45 Derece", nullptr, nullptr, D | mafSeparatorBefore},
    {"mnuSagaCevir90", "Düzenle/Mimari Planı Sağa Çevir", "90 Derece", nullptr, nullptr, D},
    {"mnuSolaCevir45", "Düzenle/Mimari Planı Sola Çevir", "45 Derece", nullptr, nullptr, D},
    {"mnuSolaCevir90", "Düzenle/Mimari Planı Sola Çevir", "90 Derece", nullptr, nullptr, D},
    // "Araçlar"
    {"mnuEskiz", "Araçlar", "Eskiz Çalışması", nullptr, nullptr, mafNone},
    {"mnuProjeArsivi", "Araçlar", "Proje Arşivi", nullptr, nullptr, mafDisabled},
    {"mnuAjanda", "Araçlar", "Ajanda", nullptr, nullptr, mafDisabled},
    {"mnuHesapMakinesi", "Araçlar", "Hesap Makinesi", nullptr, nullptr, mafNone},
    {"mnuAbysSorgula", "Araçlar", "Projeyi Tolventa ABYS'de sorgula", nullptr, "F1", D | mafHidden},
    // "Ekle": the building-part items and the copy of the Insert popup
    // follow these when their commands come.
    {"mnuCanliHatBaslat", "Ekle", "Canlı Hat Başlat", nullptr, nullptr, D},
    {"mnuKutuEkle", "Ekle", "Projeye Kutu Ekle", nullptr, nullptr, D},
    {"mnuKolonDikmesi", "Ekle", "Kolon Dikmesi Ekle", nullptr, nullptr, D},
    {"mnuKolonSistemi", "Ekle", "Kolon Sistemini Oluştur", nullptr, nullptr, D},
    // "Hesap"
    {"mnuAnaliz", "Hesap", "Tesisatı Analiz Et", nullptr, "Ctrl+R", D},
    {"tbLokal", "Hesap", "Lokal Kayıplar", "Lokal Kayıplar", nullptr, D | mafHesapPopup},
    {"tbBoruHesap", "Hesap", "Boru Çapı Hesapları", "Boru Çapı Hesapları", nullptr, D | mafHesapPopup},
    {"tbBaca", "Hesap", "Baca Hesabı", "Baca Hesabı", nullptr, D | mafHesapPopup},
    {"mnuBacaSema", "Hesap", "Baca Hesabı Şeması", nullptr, nullptr, D | mafHesapPopup},
    {"tbHava", "Hesap", "Havalandırma Hesabı", "Havalandırma Hesabı", nullptr, D | mafHesapPopup},
    {"tbLinye", "Hesap", "Linye Hattı Hesabı", "Linye Hattı Hesabı", nullptr, D | mafHesapPopup},
    {"mnuOluHacim", "Hesap", "Ölü Hacim Hesabı", nullptr, nullptr, D | mafMenuHidden | mafHesapPopup},
    {"mnu300Mbar", "Hesap", "300 Mbar Hesapları", nullptr, nullptr, D | mafHesapPopup},
    {"mnuOtomatikTasarla", "Hesap", "Otomatik Tasarla", nullptr, nullptr, D | mafSeparatorBefore},
    {"tbKontrol", "Hesap", "Kontrol", "Kontrol", nullptr, D},
    {"mnuKritikHat", "Hesap", "Kritik Hat Analizi", nullptr, nullptr, D},
    // "Görünüm"
    {"mnuMimariPlan", "Görünüm", "Mimari Plan", nullptr, nullptr, D},
    {"mnuTesisatPlani", "Görünüm", "Tesisat Planı", nullptr, nullptr, D},
    {"mnuProjeGorunum", "Görünüm", "Proje", nullptr, nullptr, D},
    {"mnuDetayPenceresi", "Görünüm", "Detay Penceresi", nullptr, nullptr, D | mafCheckable | mafSeparatorBefore},
    {"tbVaziyet", "Görünüm", "Vaziyet Planı", "Vaziyet Planı", nullptr, D},
    {"tbKat3d", "Görünüm/Katı Model", "Mevcut Kat", "Katı Model", nullptr, D},
    {"mnuTumBina", "Görünüm/Katı Model", "Tüm Bina", nullptr, nullptr, D},
    {"tbIsometry", "Görünüm", "İzometrik Şema", "İzometrik Görünüm", nullptr, D},
    {"tbKapak", "Görünüm", "Proje Kapağı", "Proje Kapağı", nullptr, D | mafSeparatorBefore},
    {"mnuCihazBildirimFormu", "Görünüm", "Cihaz Bildirim Formu", nullptr, nullptr, D},
    {"tbDetay", "Görünüm", "Proje Detayları", "Proje Detayları", nullptr, D},
    {"mnuStandartlar", "Görünüm", "Standartlar Tablosu", nullptr, nullptr, D},
    {"mnuHatPlanGoster", "Görünüm/Hat Bağlantı Çizgileri", "Kat planında Tümünü Göster", nullptr, nullptr, D},
    {"mnuHatPlanGizle", "Görünüm/Hat Bağlantı Çizgileri", "Kat planında Tümünü Gizle", nullptr, nullptr, D},
    {"mnuHatIsoGoster", "Görünüm/Hat Bağlantı Çizgileri", "İzometride Tümünü Göster", nullptr, nullptr, D},
    {"mnuHatIsoGizle", "Görünüm/Hat Bağlantı Çizgileri", "Izometride Tümünü Gizle", nullptr, nullptr, D},
    {"mnuUmpc", "Görünüm", "UMPC Görünüm", nullptr, nullptr, mafSeparatorBefore},
    {"mnuProjeXml", "Görünüm", "Proje XML", nullptr, nullptr, D},
    {"mnuProjeAbysXml", "Görünüm", "Proje ABYS XML", nullptr, nullptr, D},
    // "Ayarlar"
    {"mnuFirmaBilgileri", "Ayarlar", "Firma Bilgileri...", nullptr, nullptr, mafNone},
    {"mnuKatlar", "Ayarlar", "Katlar", nullptr, nullptr, D},
    {"mnuSayfaAyarlari", "Ayarlar", "Sayfa Ayarları", nullptr, nullptr, D},
    {"mnuProjeSecenekleri", "Ayarlar", "Proje Seçenekleri...", nullptr, nullptr, D},
    {"mnuSistemAyarlari", "Ayarlar", "Sistem Ayarları...", nullptr, nullptr, mafNone},
    // "Yardım"
    {"mnuYardimDosyasi", "Yardım", "Yardım Dosyası", nullptr, nullptr, mafNone},
    {"mnuBilgiMerkezi", "Yardım", "Bilgi Merkezi", nullptr, nullptr, mafNone},
    {"OrnaVexWebSitesi1", "Yardım", "OrnaVex Web Sitesi", nullptr, nullptr, mafNone},
    {"mnuOnlineEgitim", "Yardım", "Online Eğitim", nullptr, nullptr, mafNone},
    {"mnuYeniVersiyon", "Yardım", "Yeni Versiyonu Yükle", nullptr, nullptr, mafSeparatorBefore},
    {"mnuSonVersiyon", "Yardım", "Son Versiyonu Tekrar Yükle", nullptr, nullptr, mafNone},
    {"mnuHakkinda", "Yardım", "Hakkında", nullptr, nullptr, mafSeparatorBefore},

    // Buttons without a menu item.
    {"tbPrint", nullptr, "Yazdır", "Aktif Sayfayı Yazdır", nullptr, D},
    {"tbDXf", nullptr, "Dxf", "Dxf Oluştur", nullptr, D},
    {"tbSil", nullptr, "Sil", "Sil", nullptr, D},
    {"tbAutoHesap", nullptr, "Otomatik", "Otomatik Tesisat Tasarla", nullptr, D},
    {"tbDetail", nullptr, "Detay", "Detay Büyüt", nullptr, D},
    {"tbShortcuts", nullptr, "Kısayollar", "Klavye Kısayolları", nullptr, mafNone},
    {"tbSelect", nullptr, "Seç", nullptr, nullptr, D | mafTool},
    {"tbRoom", nullptr, "Oda", "Oda Çiz", nullptr, D | mafTool},
    {"tbWall", nullptr, "Duvar", "Duvar Çiz", nullptr, D | mafTool},
    {"tbMove", nullptr, "Kaydır", "Çizimi Kaydır", nullptr, D | mafTool},
    {"tbRow", nullptr, "Kiriş", "Kriş Çiz", nullptr, D | mafTool},
    {"tbVertex", nullptr, "Nokta", "Nokta Referans", nullptr, D | mafTool},
    {"tbLine", nullptr, "Doğru", "Doğrusal Referans", nullptr, D | mafTool},
    {"tbHat", nullptr, "Hat", "Hat Çiz", nullptr, D | mafTool},
    {"tbHatMove", nullptr, "Hat Noktası", "Hat Noktası Taşı", nullptr, D | mafTool},
    {"tbMirror", nullptr, "Aynala", "Mimari Aynalama", nullptr, D | mafTool},
    {"tbZoom", nullptr, "Zoom", "Seçim Zoom", nullptr, D | mafTool},
    {"tbDZoom", nullptr, "Detay Zoom", "Detay Zoom", nullptr, D | mafTool},
    {"sbZoomIn", nullptr, "+", "Yaklaş", nullptr, D},
    {"sbZoomOut", nullptr, "-", "Uzakaş", nullptr, D},
    {"sbActualSize", nullptr, "1:1", "Gerçek Boyut", nullptr, D},
    {"sbFitToWindow", nullptr, "[ ]", "Pencereye Sığdır", nullptr, D},
    {"stBar", nullptr, "Özellikler", "Özellikler", nullptr, D | mafCheckable},
    {"btnMImza", nullptr, "Müellif İmzası", "Müellif İmzası", nullptr, mafNone},
    {"btnOImza", nullptr, "Onay İmzası", "Onay İmzası", nullptr, mafNone},
    {"btnSigorta", nullptr, "Dijital Poliçeler", "Dijital Poliçeler", nullptr, D},
    {"btnOnayGecmis", nullptr, "Onay Geçmişi", nullptr, nullptr, D},
    {"btnEvrak", nullptr, "Evrak", nullptr, nullptr, D},
    {"btnHarita", nullptr, "Harita", nullptr, nullptr, D},
    {"btWeb", nullptr, "Giriş", nullptr, nullptr, mafNone},
    {"btSearchPrj", nullptr, "Ara", nullptr, nullptr, mafNone},
    {"btCloseSearch", nullptr, "X", nullptr, nullptr, mafNone},
    {"btnPageP", nullptr, "<", nullptr, nullptr, mafNone},
    {"btnPageF", nullptr, ">", nullptr, nullptr, mafNone},
    {"btRefreshPrjList", nullptr, "Listeyi tazele (Ctrl+F5)", nullptr, nullptr, mafNone},
    {"tbStop", nullptr, "Dur", nullptr, nullptr, mafHidden},
    {"tbOnay", nullptr, "Projeyi Onayla", nullptr, nullptr, mafHidden},
    {"mnuTesisatiKopyala", nullptr, "Tesisatı Kopyala", nullptr, nullptr, D},
    {"mnuKatiSil", nullptr, "Katı Sil", nullptr, nullptr, D},
};

// Each name here has a row in kTable. A row whose Menu is nullptr gets its place only from one of
// these lists, so a new one must be entered here too. Some rows serve both places: tbSave is an
// item of "Dosya" and a button of "tbTop", with one set of flags. Others are split: tbSil is the
// button, mnuSil the menu item with the "Del" shortcut. The names under "tbEditing" are exactly
// those that carry mafTool.
const std::map<QString, std::vector<QString>> kBars = {
    {"tbTop", {"tbNew", "tbOpen", "tbSave", "tbPrint", "tbDXf", "tbBirlestir", "tbMalzeme", "tbCopy", "tbPaste",
               "tbSil", "tbUndo", "tbLokal", "tbBoruHesap", "tbBaca", "tbHava", "tbLinye", "tbAutoHesap",
               "tbKontrol", "tbKapak", "tbIsometry", "tbVaziyet", "tbDetay", "tbKat3d", "tbDetail",
               "tbShortcuts"}},
    {"tbEditing", {"tbSelect", "tbRoom", "tbWall", "tbMove", "tbRow", "tbVertex", "tbLine", "tbHat", "tbHatMove",
                   "tbMirror", "tbZoom", "tbDZoom"}},
    {"zoom", {"sbZoomIn", "sbZoomOut", "sbActualSize", "sbFitToWindow"}},
    {"side", {"stBar"}},
    {"sign", {"btnMImza", "btnOImza", "btnSigorta", "btnOnayGecmis", "btnEvrak", "btnHarita"}},
    {"approval", {"btWeb", "btSearchPrj", "btCloseSearch", "btnPageP", "btnPageF", "btRefreshPrjList", "tbStop",
                  "tbOnay"}},
    {"katTabPop", {"mnuTesisatiKopyala", "mnuKatiSil"}},
};

}  // namespace

// Gives the table itself, not a copy, so row addresses stay the same for the whole run and can be
// kept. The table is built during static initialization; call this from main onwards, because a
// static object in another file may be constructed before it. Captions repeat ("45 Derece" stands
// in two submenus), so tell rows apart by Name.
const std::vector<TMainActionDef>& MainActionTable()
{
  return kTable;
}

// Looks the strip up by its exact, case-sensitive key: "zoom" gives four names, "Zoom" gives the
// empty list. An unknown strip is therefore no error, and a loop over the result needs no check.
const std::vector<QString>& BarLayout(const QString& Bar)
{
  // Static because the function returns a reference; an ordinary local vector would be gone when
  // the caller reads it.
  static const std::vector<QString> none;
  const auto it = kBars.find(Bar);
  return it != kBars.end() ? it->second : none;
}

// A list of its own because kBars cannot give this order: std::map sorts its keys, so walking it
// would start with "approval" and "katTabPop" and end with "zoom". The names must match the keys
// of kBars, and a new strip has to be entered in both. Entered here alone, it gets an empty
// layout; entered in kBars alone, a walk over this list misses it.
const std::vector<QString>& BarNames()
{
  static const std::vector<QString> names = {"tbTop", "tbEditing", "zoom", "side", "sign", "approval", "katTabPop"};
  return names;
}

// Each title equals the part of TMainActionDef::Menu before the first "/": mnuSagaCevir45 with
// "Düzenle/Mimari Planı Sağa Çevir" belongs to "Düzenle". The link is plain text, so renaming a
// menu means changing the title here and the path in each of its rows, with the same Turkish
// letters.
const std::vector<QString>& MainMenuTitles()
{
  static const std::vector<QString> titles = {"Dosya",  "Proje",   "Düzenle", "Araçlar", "Ekle",
                                              "Hesap",  "Görünüm", "Ayarlar", "Yardım"};
  return titles;
}

// Kept in one place so that placeholders share the same words. QStringLiteral stores the text as
// UTF-16 at compile time, so the Turkish letters need no decoding at run time.
QString PlaceholderHint()
{
  return QStringLiteral("Bu komut bu sürümde bulunmuyor.");
}

// Returns the first row whose name matches, letter case included; a duplicate further down would
// never be found. The pointer refers into kTable, so it stays valid and must not be deleted. Check
// it for nullptr before use: "tbTop", for example, finds nothing, since it names a strip and
// strips are not rows.
const TMainActionDef* FindMainAction(const QString& Name)
{
  // A linear scan over a little more than a hundred rows; QLatin1String compares without building
  // a QString for each one.
  for (const TMainActionDef& def : kTable)
    if (QLatin1String(def.Name) == Name)
      return &def;
  return nullptr;
}
