/*
 * Holds two embedded texts, the SQL for the base tables with their indexes and a JSON description
 * of lookup rows, and applies the second one to a database. Two accessors hand out the texts
 * without touching a database. vaste_tabellen_toepassen parses the JSON, lists the existing tables
 * and lets the soort of each entry choose between replacing rows by key, INSERT OR IGNORE, and
 * filling an empty table. The tables must exist beforehand, since absent ones are passed over. A
 * refused row becomes a text in the returned list, while an INSERT or DELETE that can't be
 * prepared ends the call with an error.
 */
#include "opwaardering/schema.h"

#include <algorithm>
#include <set>

#include "opwaardering/hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

// Kept as one concatenated literal so that the CR LF line ends stay visible and exact.
constexpr std::string_view BASISSTRUCTUUR =
"-- VELDORIX 32.1.1.1.QZ\n"
"\n"
"CREATE TABLE aantekeningen (\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  Aantekening BLOB NOT NULL,\r\n"
"  FileName varchar(255) NOT NULL,\r\n"
"  PRIMARY KEY (KlantID),\r\n"
"  FOREIGN KEY (KlantID) REFERENCES klanten (KlantID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE appfixes (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  AppFix varchar(20) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE appprinters (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  PrinterName varchar(100) NOT NULL,\r\n"
"  PaperName varchar(100) NOT NULL,\r\n"
"  IsLabelPrinter BOOLEAN NOT NULL,\r\n"
"  ComputerName varchar(80) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE attachments (\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  Attachment BLOB NOT NULL,\r\n"
"  FileName varchar(255) NOT NULL,\r\n"
"  FOREIGN KEY (KlantID) REFERENCES klanten (KlantID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE autofillklanten (\r\n"
"  VolledigeNaam BOOLEAN NOT NULL,\r\n"
"  Bedrijfsnaam BOOLEAN NOT NULL,\r\n"
"  Afdeling BOOLEAN NOT NULL,\r\n"
"  GeboorteDatum BOOLEAN NOT NULL,\r\n"
"  Telefoon_THUIS BOOLEAN NOT NULL,\r\n"
"  Telefoon_WERK BOOLEAN NOT NULL,\r\n"
"  Telefoon_MOBIEL BOOLEAN NOT NULL,\r\n"
"  BurgerServiceNummer BOOLEAN NOT NULL,\r\n"
"  BtwNummer BOOLEAN NOT NULL,\r\n"
"  KvKnummer BOOLEAN NOT NULL,\r\n"
"  Bank BOOLEAN NOT NULL,\r\n"
"  VerzekeraarNaam BOOLEAN NOT NULL,\r\n"
"  PolisNummer BOOLEAN NOT NULL,\r\n"
"  Email BOOLEAN NOT NULL,\r\n"
"  KlantMemoTokenizerSettings VARCHAR(512) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE btw (\r\n"
"  BtwPercentage decimal(13,4) NOT NULL,\r\n"
"  IsDefault BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE calender (\r\n"
"  ActualFinish INTEGER,\r\n"
"  ActualStart INTEGER,\r\n"
"  Caption varchar(255),\r\n"
"  Options INTEGER,\r\n"
"  ParentID INTEGER,\r\n"
"  RecurrenceIndex INTEGER,\r\n"
"  RecurrenceInfo BLOB,\r\n"
"  ReminderDate DATETIME,\r\n"
"  ReminderMinutesBeforeStart INTEGER,\r\n"
"  ReminderResourcesData BLOB,\r\n"
"  ResourceID BLOB,\r\n"
"  Start DATETIME,\r\n"
"  State INTEGER,\r\n"
"  TaskCompleteField INTEGER,\r\n"
"  TaskIndexField INTEGER,\r\n"
"  TaskLinksField BLOB,\r\n"
"  TaskStatusField INTEGER,\r\n"
"  TesCustomField varchar(255),\r\n"
"  GroupID INTEGER,\r\n"
"  ID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  EventType INTEGER,\r\n"
"  Finish DATETIME,\r\n"
"  LabelColor INTEGER,\r\n"
"  Location varchar(255),\r\n"
"  Message varchar(255),\r\n"
"  CalenderResourceID varchar(40),\r\n"
"  CardType INTEGER\r\n"
");\n"
"\n"
"CREATE TABLE calendersettings (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  IsAddCardToCalendar BOOLEAN NOT NULL,\r\n"
"  IsUseReminders BOOLEAN NOT NULL,\r\n"
"  IsShowVerjaardagInCalender BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE camtentries (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  ReferenceStr varchar(80) NOT NULL,\r\n"
"  AmountValue DECIMAL(13,4) NOT NULL,\r\n"
"  AmountCurrency varchar(8) NOT NULL,\r\n"
"  CorrectieBedrag DECIMAL(13,4) NOT NULL,\r\n"
"  BookingDate DATETIME NOT NULL,\r\n"
"  Naam varchar(140) NOT NULL,\r\n"
"  Omschrijving varchar(512) NOT NULL,\r\n"
"  IBAN varchar(40) NOT NULL,\r\n"
"  BIC varchar(15) NOT NULL,\r\n"
"  AccountIBAN varchar(40) NOT NULL,\r\n"
"  MasterID INTEGER NOT NULL,\r\n"
"  PaymentMasterID INTEGER NOT NULL,\r\n"
"  LastKlantID INTEGER NOT NULL,\r\n"
"  RegelScore INTEGER NOT NULL,\r\n"
"  RegelStatus INTEGER NOT NULL,\r\n"
"  RegelLabels varchar(8) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE camtibanignore (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  IBAN varchar(40) NOT NULL,\r\n"
"  Naam varchar(140) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE cardactionlog (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  MasterID INTEGER NOT NULL,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  Category INTEGER NOT NULL,\r\n"
"  EventDate datetime NOT NULL,\r\n"
"  Omschrijving varchar(250) NOT NULL,\r\n"
"  ExtraInfo varchar(10) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE cardlineaantekeningen (\r\n"
"  Aantekening varchar(250) NOT NULL,\r\n"
"  PRIMARY KEY (Aantekening)\r\n"
");\n"
"\n"
"CREATE TABLE cardlines (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CardsHandle INTEGER NOT NULL,\r\n"
"  BtwCode INTEGER NOT NULL,\r\n"
"  CardLineType INTEGER NOT NULL,\r\n"
"  ProductID INTEGER NOT NULL,\r\n"
"  Omschrijving varchar(1536) NOT NULL,\r\n"
"  Aantekening varchar(250) NOT NULL,\r\n"
"  ProductCode varchar(100) NOT NULL,\r\n"
"  Eenheid varchar(100) NOT NULL,\r\n"
"  EenheidsBtwPercentage decimal(13,4) NOT NULL,\r\n"
"  EenheidsPrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  EenheidsPrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  EenheidsBtwBedrag decimal(13,4) NOT NULL,\r\n"
"  Hoeveelheid decimal(13,4) NOT NULL,\r\n"
"  KostPrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  KostPrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalPrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalPrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalPrijsInclBTWzonderKorting decimal(13,4) NOT NULL,\r\n"
"  TotaalPrijsExclBTWzonderKorting decimal(13,4) NOT NULL,\r\n"
"  CalculatedRegelKortingsPercentage decimal(13,4) NOT NULL,\r\n"
"  UserRegelKortingPercentage decimal(13,4) NOT NULL,\r\n"
"  IsDienst BOOLEAN NOT NULL,\r\n"
"  IsExport BOOLEAN NOT NULL,\r\n"
"  IsKortingRegel BOOLEAN NOT NULL,\r\n"
"  IsTextRegel BOOLEAN NOT NULL,\r\n"
"  DatumLevering date NOT NULL,\r\n"
"  DateCreate datetime NOT NULL,\r\n"
"  SortOrder INTEGER NOT NULL,\r\n"
"  HideOnPrint BOOLEAN NOT NULL,\r\n"
"  ProductGroep varchar(80) NOT NULL,\r\n"
"  IsGeleverd BOOLEAN NOT NULL,\r\n"
"  FOREIGN KEY (CardsHandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardlog (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Cardshandle INTEGER NOT NULL,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  Category INTEGER NOT NULL,\r\n"
"  EventDate datetime NOT NULL,\r\n"
"  Omschrijving varchar(250) NOT NULL,\r\n"
"  ExtraInfo varchar(10) NOT NULL,\r\n"
"  FOREIGN KEY (CardsHandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardlogtypes (\r\n"
"  Category INTEGER NOT NULL,\r\n"
"  CardTypeText varchar(80) NOT NULL,\r\n"
"  PRIMARY KEY (Category)\r\n"
");\n"
"\n"
"CREATE TABLE cardpaymentmethods (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  PaymentMethod varchar(25) NOT NULL,\r\n"
"  IsDefault BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE cardpayments (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Cardshandle INTEGER NOT NULL,\r\n"
"  BedragVoldaan decimal(13,4) NOT NULL,\r\n"
"  BedragVoldaanVia varchar(30) NOT NULL,\r\n"
"  DatumVoldaan datetime,\r\n"
"  CreditMasterID INTEGER NOT NULL DEFAULT -1,\r\n"
"  FOREIGN KEY (CardsHandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardplanning (\r\n"
"  Cardshandle INTEGER NOT NULL,\r\n"
"  Referentie varchar(80) NOT NULL,\r\n"
"  DateStart date NOT NULL,\r\n"
"  DateEnd date NOT NULL,\r\n"
"  DateNextEvent date NOT NULL,\r\n"
"  DateInitialFirstEvent date NOT NULL,\r\n"
"  DateLastUpdate date NOT NULL,\r\n"
"  DateCreate datetime NOT NULL,\r\n"
"  IngeplandInterval INTEGER NOT NULL,\r\n"
"  AddCount INTEGER NOT NULL,\r\n"
"  AddCountAlreadyDone INTEGER NOT NULL,\r\n"
"  IsAddToCalendar BOOLEAN NOT NULL,\r\n"
"  Opmerkingen varchar(512) NOT NULL,\r\n"
"  FOREIGN KEY (CardsHandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardplanninginterval (\r\n"
"  IngeplandInterval INTEGER NOT NULL,\r\n"
"  IntervalText varchar(40) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE cards (\r\n"
"  CardsHandle INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  AantalItems INTEGER NOT NULL,\r\n"
"  AdresToShowIndex INTEGER NOT NULL,\r\n"
"  AdresToShowKlantLocatieID INTEGER NOT NULL,\r\n"
"  AfsluitTekst varchar(1024) NOT NULL,\r\n"
"  BedragVoldaan decimal(13,4) NOT NULL,\r\n"
"  BedragVoldaanVia varchar(30) NOT NULL,\r\n"
"  BewerkDatum datetime NOT NULL,\r\n"
"  BrutoMarge decimal(13,4) NOT NULL,\r\n"
"  CalenderResourceID varchar(40) NOT NULL,\r\n"
"  CampingBoekjaar INTEGER NOT NULL,\r\n"
"  CampingShowMode INTEGER NOT NULL,\r\n"
"  CampingStaanplaatsNummer INTEGER NOT NULL,\r\n"
"  CardDatum datetime NOT NULL,\r\n"
"  CardID INTEGER NOT NULL,\r\n"
"  CardsHandleIfFailure INTEGER NOT NULL,\r\n"
"  CardsHandleToOfferte INTEGER NOT NULL,\r\n"
"  CardStatus INTEGER NOT NULL,\r\n"
"  CardType INTEGER NOT NULL,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  DagenOud INTEGER NOT NULL,\r\n"
"  DatumBetaald datetime NOT NULL,\r\n"
"  FullCardID varchar(80) NOT NULL,\r\n"
"  HerinneringSeverity INTEGER NOT NULL,\r\n"
"  IngeplandInterval INTEGER NOT NULL,\r\n"
"  IngeplandReferentie varchar(80) NOT NULL,\r\n"
"  IngeplandTotDatum date NOT NULL,\r\n"
"  IngeplandVanDatum date NOT NULL,\r\n"
"  IntroTekst varchar(1024) NOT NULL,\r\n"
"  IP varchar(30) NOT NULL,\r\n"
"  IsBedragReedsVoldaan BOOLEAN NOT NULL,\r\n"
"  IsBtwVerlegd BOOLEAN NOT NULL,\r\n"
"  IsEindNota BOOLEAN NOT NULL,\r\n"
"  IsIncludedOrgCardHerinnering BOOLEAN NOT NULL,\r\n"
"  IsIngeplandRecord BOOLEAN NOT NULL,\r\n"
"  IsLocked BOOLEAN NOT NULL,\r\n"
"  IsShowBtwPercentage BOOLEAN NOT NULL,\r\n"
"  IsShowCardLinesInclBTW BOOLEAN NOT NULL,\r\n"
"  IsShowCardStatus BOOLEAN NOT NULL,\r\n"
"  IsShowDatumLevering BOOLEAN NOT NULL,\r\n"
"  IsShowDatumOpenstaandBedrag BOOLEAN NOT NULL,\r\n"
"  IsShowEenheidsPrijs BOOLEAN NOT NULL,\r\n"
"  IsShowEenheidsprijsInclBTW BOOLEAN NOT NULL,\r\n"
"  IsShowHerinnering BOOLEAN NOT NULL,\r\n"
"  IsShowIsGeleverd BOOLEAN NOT NULL,\r\n"
"  IsShowKlantDETAILS BOOLEAN NOT NULL,\r\n"
"  IsShowKlantTAV BOOLEAN NOT NULL,\r\n"
"  IsShowKortingBedragInSummary BOOLEAN NOT NULL,\r\n"
"  IsShowKortingInOmschrijving BOOLEAN NOT NULL,\r\n"
"  IsShowKortingTotaalAbsoluteInSummary BOOLEAN NOT NULL,\r\n"
"  IsShowProductCode BOOLEAN NOT NULL,\r\n"
"  IsShowQrCode BOOLEAN NOT NULL,\r\n"
"  IsShowValuta BOOLEAN NOT NULL,\r\n"
"  IsShowValutaSymbol BOOLEAN NOT NULL,\r\n"
"  IsShowValutaSymbolOpRegel BOOLEAN NOT NULL,\r\n"
"  IsShowVoetregel BOOLEAN NOT NULL,\r\n"
"  IsVoorschotNota BOOLEAN NOT NULL,\r\n"
"  KenmerkOpdrachtgever varchar(80) NOT NULL,\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  KortingOpTotaalBedrag decimal(13,4) NOT NULL,\r\n"
"  KortingOpTotaalBedragType INTEGER NOT NULL,\r\n"
"  LandID INTEGER NOT NULL,\r\n"
"  LanguageID INTEGER NOT NULL,\r\n"
"  LocatieID INTEGER NOT NULL,\r\n"
"  MasterID INTEGER NOT NULL,\r\n"
"  NettoMarge decimal(13,4) NOT NULL,\r\n"
"  OpenstaandBedrag decimal(13,4) NOT NULL,\r\n"
"  OrderNummer varchar(80) NOT NULL,\r\n"
"  OriginalCardID INTEGER NOT NULL,\r\n"
"  OriginalMasterID INTEGER NOT NULL,\r\n"
"  ProjectID INTEGER NOT NULL,\r\n"
"  ReportID INTEGER NOT NULL,\r\n"
"  TotaalAbsoluteBruto decimal(13,4) NOT NULL,\r\n"
"  TotaalAbsoluteNetto decimal(13,4) NOT NULL,\r\n"
"  TotaalBedragExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalBedragInclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalBtwBedrag decimal(13,4) NOT NULL,\r\n"
"  TotaalExclBTWZonderKorting decimal(13,4) NOT NULL,\r\n"
"  TotaalInclBTWZonderKorting decimal(13,4) NOT NULL,\r\n"
"  TotaalKorting decimal(13,4) NOT NULL,\r\n"
"  TotaalKostPrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalKostPrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  UitvoerNaar varchar(40) NOT NULL,\r\n"
"  Valuta varchar(40) NOT NULL,\r\n"
"  ValutaKoers decimal(13,4) NOT NULL,\r\n"
"  VerkoperNaam varchar(80) NOT NULL,\r\n"
"  VervalDatum date NOT NULL,\r\n"
"  VoorschotMasterID INTEGER NOT NULL,\r\n"
"  VoorschotType INTEGER NOT NULL,\r\n"
"  VoorschotValue decimal(13,4) NOT NULL,\r\n"
"  WooOrderID INTEGER NOT NULL,\r\n"
"  CardsEngine INTEGER NOT NULL,\r\n"
"  VrijeTekst1 varchar(60) NOT NULL,\r\n"
"  VrijeTekst2 varchar(60) NOT NULL,\r\n"
"  VrijeTekst3 varchar(60) NOT NULL,\r\n"
"  VrijeTekst4 varchar(60) NOT NULL,\r\n"
"  VrijeTekst5 varchar(60) NOT NULL,\r\n"
"  FOREIGN KEY (KlantID) REFERENCES klanten (KlantID) ON DELETE CASCADE,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID)\r\n"
");\n"
"\n"
"CREATE TABLE cardsbijlagen (\r\n"
"  CardsHandle INTEGER NOT NULL,\r\n"
"  Attachment BLOB NOT NULL,\r\n"
"  FileName varchar(255) NOT NULL,\r\n"
"  FOREIGN KEY (Cardshandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardsblobs (\r\n"
"  Cardshandle INTEGER NOT NULL,\r\n"
"  IntroTekst BLOB,\r\n"
"  AfsluitTekst BLOB,\r\n"
"  PakbonIntroTekst BLOB,\r\n"
"  PakbonAfsluitTekst BLOB,\r\n"
"  MagazijnTekst BLOB,\r\n"
"  BriefTekstHerinnering BLOB,\r\n"
"  FOREIGN KEY (Cardshandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardsbtwcode (\r\n"
"  CardsHandle INTEGER NOT NULL,\r\n"
"  BtwCode INTEGER NOT NULL,\r\n"
"  BtwPercentage decimal(13,4) NOT NULL,\r\n"
"  TotaalExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalInclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalExclBTWzonderKorting decimal(13,4) NOT NULL,\r\n"
"  TotaalInclBTWzonderKorting decimal(13,4) NOT NULL,\r\n"
"  TotaalBTWzonderKorting decimal(13,4) NOT NULL,\r\n"
"  AantalItems INTEGER NOT NULL,\r\n"
"  TotaalKostPrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalKostPrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  BrutoMarge decimal(13,4) NOT NULL,\r\n"
"  NettoMarge decimal(13,4) NOT NULL,\r\n"
"  PRIMARY KEY (CardsHandle, BtwCode),\r\n"
"  FOREIGN KEY (CardsHandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardsmollie (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CardsHandle INTEGER NOT NULL,\r\n"
"  MollieID varchar(50) NOT NULL,\r\n"
"  Method varchar(50) NOT NULL,\r\n"
"  Status varchar(50) NOT NULL,\r\n"
"  DateCreate DATETIME NOT NULL,\r\n"
"  ExpiryDate DATETIME NOT NULL,\r\n"
"  CreatedAt DATETIME NOT NULL,\r\n"
"  IsCancelable BOOLEAN NOT NULL,\r\n"
"  CheckoutLink varchar(254) NOT NULL,\r\n"
"  OrderNumber varchar(50) NOT NULL,\r\n"
"  Description varchar(254) NOT NULL,\r\n"
"  AmountValue decimal(13,4) NOT NULL,\r\n"
"  AmountCurrency varchar(20) NOT NULL,\r\n"
"  FOREIGN KEY (Cardshandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardstatus (\r\n"
"  CardStatus INTEGER NOT NULL,\r\n"
"  StatusText varchar(80) NOT NULL,\r\n"
"  PRIMARY KEY (CardStatus)\r\n"
");\n"
"\n"
"CREATE TABLE cardstermijnen (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CardsHandle INTEGER NOT NULL,\r\n"
"  TermijnDatum DATE NOT NULL,\r\n"
"  TermijnBedrag decimal(13,4) NOT NULL,\r\n"
"  TermijnType INTEGER NOT NULL,\r\n"
"  TermijnTypeValue decimal(13,4) NOT NULL,\r\n"
"  Omschrijving varchar(50) NOT NULL,\r\n"
"  FOREIGN KEY (Cardshandle) REFERENCES cards (CardsHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE cardtypes (\r\n"
"  CardType INTEGER NOT NULL,\r\n"
"  CardTypeText varchar(40) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE colorsettings (\r\n"
"  ColorID INTEGER NOT NULL,\r\n"
"  Color varchar(20) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE company (\r\n"
"  CompanyID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyName varchar(200) NOT NULL,\r\n"
"  VolledigeNaam varchar(100) NOT NULL,\r\n"
"  Adres varchar(200) NOT NULL,\r\n"
"  AdresExtra varchar(200) NOT NULL,\r\n"
"  Postcode varchar(20) NOT NULL,\r\n"
"  Woonplaats varchar(80) NOT NULL,\r\n"
"  Provincie varchar(50) NOT NULL,\r\n"
"  Land varchar(80) NOT NULL,\r\n"
"  LandID INTEGER NOT NULL,\r\n"
"  BankRekening varchar(40) NOT NULL,\r\n"
"  BankTenaam varchar(200) NOT NULL,\r\n"
"  KvKnummer varchar(40) NOT NULL,\r\n"
"  BTWnr varchar(40) NOT NULL,\r\n"
"  Telefoon varchar(25) NOT NULL,\r\n"
"  Website varchar(200) NOT NULL,\r\n"
"  GSM varchar(40) NOT NULL,\r\n"
"  BankrekeningExtra varchar(40) NOT NULL,\r\n"
"  BankExtraTenaam varchar(200) NOT NULL,\r\n"
"  CompanyCardIdPrefix varchar(10) NOT NULL,\r\n"
"  IsVrijgesteldVanBTW BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE companydocuments (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  LanguageID INTEGER NOT NULL,\r\n"
"  FileName varchar(255) NOT NULL,\r\n"
"  Omschrijving varchar(200) NOT NULL,\r\n"
"  CompanyDocument longblob\r\n"
");\n"
"\n"
"CREATE TABLE companyemail (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  AfzenderEmailAdres varchar(100) NOT NULL,\r\n"
"  AfzenderEmailNaam varchar(100) NOT NULL,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE companylogo (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  ReportID INTEGER NOT NULL,\r\n"
"  LogoID INTEGER NOT NULL,\r\n"
"  LogoLeft INTEGER NOT NULL,\r\n"
"  LogoTop INTEGER NOT NULL,\r\n"
"  mmLogoTop INTEGER NOT NULL,\r\n"
"  mmLogoLeft INTEGER NOT NULL,\r\n"
"  mmLogoWidth INTEGER NOT NULL,\r\n"
"  mmLogoHeight INTEGER NOT NULL,\r\n"
"  ScreenPixelsPerInch INTEGER NOT NULL,\r\n"
"  LogoBandPosition INTEGER NOT NULL,\r\n"
"  IsTransparent BOOLEAN NOT NULL,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID) ON DELETE CASCADE,\r\n"
"  FOREIGN KEY (LogoID) REFERENCES logos (LogoID)\r\n"
");\n"
"\n"
"CREATE TABLE companyreporttype (\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  ReportType INTEGER NOT NULL,\r\n"
"  ReportID INTEGER NOT NULL,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE companytext (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  LanguageID INTEGER NOT NULL,\r\n"
"  CompanyInfo longblob,\r\n"
"  PrintAreaBedrijf1 longblob,\r\n"
"  PrintAreaBedrijf2 longblob,\r\n"
"  PrintAreaBedrijf3 longblob,\r\n"
"  PrintAreaBedrijf4 longblob,\r\n"
"  PrintAreaAantalVrijeInvulVakken INTEGER NOT NULL,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE companyvoorwaarden (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  LanguageID INTEGER NOT NULL,\r\n"
"  Voorwaarden longblob,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE config (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  AppVersion varchar(80) NOT NULL,\r\n"
"  ContiniousCardID BOOLEAN NOT NULL,\r\n"
"  DefaultBetalingsTermijn INTEGER NOT NULL,\r\n"
"  DefaultPrintCopies INTEGER NOT NULL,\r\n"
"  DefaultPrintCopiesMagazijnbon INTEGER NOT NULL,\r\n"
"  DefaultPrintCopiesOfferte INTEGER NOT NULL,\r\n"
"  DefaultPrintCopiesPakbon INTEGER NOT NULL,\r\n"
"  ReRividozivURL varchar(200) NOT NULL,\r\n"
"  DemoDataLoaded BOOLEAN NOT NULL,\r\n"
"  ExclusiefDigitsPrecisie INTEGER,\r\n"
"  FactuurNummerCustomPrefix varchar(40) NOT NULL,\r\n"
"  FactuurNummerPrefixMethod INTEGER NOT NULL,\r\n"
"  FileNameBuilderFormatPDF varchar(80) NOT NULL,\r\n"
"  FirstInstallDateCleanDatabase varchar(100) NOT NULL,\r\n"
"  InitialAppVersion varchar(40) NOT NULL,\r\n"
"  IsAllowCardsEdit BOOLEAN NOT NULL,\r\n"
"  IsAllowNegatieveProductVoorraad BOOLEAN NOT NULL,\r\n"
"  IsAlwaysShowIsDienst BOOLEAN NOT NULL,\r\n"
"  IsFillGapCardID BOOLEAN NOT NULL,\r\n"
"  IsForceAlwaysToPriceExclBTW BOOLEAN,\r\n"
"  IsIncludePdfsInBackup BOOLEAN NOT NULL,\r\n"
"  IsKlantAutofillFieldBEZORGADRES BOOLEAN NOT NULL,\r\n"
"  IsKlantAutofillFieldDETAIL BOOLEAN NOT NULL,\r\n"
"  IsKlantAutofillFieldTAV BOOLEAN NOT NULL,\r\n"
"  IsMonitorPrintProcess BOOLEAN NOT NULL,\r\n"
"  IsNetworkConnectByHostname BOOLEAN NOT NULL,\r\n"
"  IsPdfEmbedAllFonts BOOLEAN NOT NULL,\r\n"
"  IsPdfSubsetFonts BOOLEAN NOT NULL,\r\n"
"  IsShowHintWhenVoorraadTeLaag BOOLEAN NOT NULL,\r\n"
"  IsUseBankersRounding BOOLEAN,\r\n"
"  IsUseCardIdPerCompany BOOLEAN NOT NULL,\r\n"
"  IsUseCardTypePrefix BOOLEAN NOT NULL,\r\n"
"  IsUseDashInCardID BOOLEAN NOT NULL,\r\n"
"  IsUseExternalPdfPrinter BOOLEAN NOT NULL,\r\n"
"  IsUseGlobalVoorraadTelling BOOLEAN NOT NULL,\r\n"
"  IsThemeCompact BOOLEAN NOT NULL,\r\n"
"  DizivovoVorurURL varchar(200) NOT NULL,\r\n"
"  MinimalCardID INTEGER NOT NULL,\r\n"
"  MinimalCardIDOfferte INTEGER NOT NULL,\r\n"
"  MinimalKlantID INTEGER NOT NULL,\r\n"
"  MinVersionAppMajor INTEGER NOT NULL,\r\n"
"  MinVersionAppMinor INTEGER NOT NULL,\r\n"
"  MinVersionDB INTEGER NOT NULL,\r\n"
"  NextIntegrityCheck datetime NOT NULL,\r\n"
"  Password varchar(2048) NOT NULL,\r\n"
"  SetupWizardCompleted BOOLEAN NOT NULL,\r\n"
"  ThemaKleuren INTEGER NOT NULL,\r\n"
"  UsePassword BOOLEAN NOT NULL,\r\n"
"  VerkoperVerplicht BOOLEAN NOT NULL,\r\n"
"  VersionControlMode INTEGER NOT NULL,\r\n"
"  VoorschotType INTEGER NOT NULL,\r\n"
"  VoorschotValue decimal(13,4) NOT NULL,\r\n"
"  ZoomLinkEditorURL varchar(200) NOT NULL,\r\n"
"  SmsApiCount INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE eenheden (\r\n"
"  Eenheid varchar(80) NOT NULL,\r\n"
"  PRIMARY KEY (Eenheid)\r\n"
");\n"
"\n"
"CREATE TABLE email (\r\n"
"  SmtpHost varchar(250) NOT NULL,\r\n"
"  SmtpPort INTEGER NOT NULL,\r\n"
"  SmtpUser varchar(250) NOT NULL,\r\n"
"  SmtpPassword varchar(250) NOT NULL,\r\n"
"  EmailUseSSL BOOLEAN NOT NULL,\r\n"
"  EmailUseAutomaticMode BOOLEAN NOT NULL,\r\n"
"  ManualModeMethod INTEGER NOT NULL,\r\n"
"  ProviderSelection INTEGER NOT NULL,\r\n"
"  AfzenderEmailAdres varchar(250) NOT NULL,\r\n"
"  AfzenderNaam varchar(250) NOT NULL,\r\n"
"  IsSendCopyToSelfEmailAddress varchar(250) NOT NULL,\r\n"
"  IsIncludeUBL BOOLEAN NOT NULL,\r\n"
"  IsSendPlainText BOOLEAN NOT NULL,\r\n"
"  IsSendSilent BOOLEAN NOT NULL,\r\n"
"  IsUseCompanyAfzender BOOLEAN NOT NULL,\r\n"
"  IsSendVoorwaardenWithInvoice BOOLEAN NOT NULL,\r\n"
"  IsSendCopyToSelf BOOLEAN NOT NULL,\r\n"
"  AttachmentOptions INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE emailfooter (\r\n"
"  FooterID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  TemplateNaam varchar(30) NOT NULL,\r\n"
"  IsDefault BOOLEAN NOT NULL,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  FooterText BLOB,\r\n"
"  PlainFooterText varchar(1024)\r\n"
");\n"
"\n"
"CREATE TABLE emaillog (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  EventDate DATETIME NOT NULL,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  MasterID INTEGER NOT NULL,\r\n"
"  Soort INTEGER NOT NULL,\r\n"
"  Provider INTEGER NOT NULL,\r\n"
"  Status INTEGER NOT NULL,\r\n"
"  EmailTO varchar(1000) NOT NULL,\r\n"
"  EmailBCC varchar(1000) NOT NULL,\r\n"
"  Afzender varchar(250) NOT NULL,\r\n"
"  Onderwerp varchar(250) NOT NULL,\r\n"
"  Document varchar(40) NOT NULL,\r\n"
"  Klant varchar(250) NOT NULL,\r\n"
"  AantalBijlagen INTEGER NOT NULL,\r\n"
"  Foutmelding varchar(1000) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE fabrikanten (\r\n"
"  FabrikantID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Fabrikantnaam varchar(50) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE hints (\r\n"
"  TrayHintType INTEGER NOT NULL,\r\n"
"  AantalGetoond INTEGER NOT NULL,\r\n"
"  MinimalCountBeforeShow INTEGER NOT NULL,\r\n"
"  MaxVertoningen INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE klantblobs (\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  KlantTAV BLOB,\r\n"
"  KlantDETAILS BLOB,\r\n"
"  KlantBEZORGADRES BLOB,\r\n"
"  PRIMARY KEY (KlantID),\r\n"
"  FOREIGN KEY (KlantID) REFERENCES klanten (KlantID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE klantemail (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  Email varchar(256) NOT NULL,\r\n"
"  VolledigeNaam varchar(256) NOT NULL,\r\n"
"  IsUseOnFactuurEmail BOOLEAN NOT NULL,\r\n"
"  IsUseOnOfferteEmail BOOLEAN NOT NULL,\r\n"
"  IsShowOnDetail BOOLEAN NOT NULL,\r\n"
"  FOREIGN KEY (KlantID) REFERENCES klanten (KlantID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE klanten (\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  Aanhef varchar(25) NOT NULL,\r\n"
"  FunctieOmschrijving varchar(80) NOT NULL,\r\n"
"  Achternaam varchar(256) NULL,\r\n"
"  Adres varchar(256) NOT NULL,\r\n"
"  AdresRegel2 varchar(256) NOT NULL,\r\n"
"  Afdeling varchar(256) NOT NULL,\r\n"
"  AutofillFieldBEZORGADRES BOOLEAN NOT NULL,\r\n"
"  AutofillFieldDETAIL BOOLEAN NOT NULL,\r\n"
"  AutofillFieldTAV BOOLEAN NOT NULL,\r\n"
"  BankRekeningNr varchar(64) NOT NULL,\r\n"
"  BankTenNameVan varchar(256) NOT NULL,\r\n"
"  Bedrijfsnaam varchar(256) NOT NULL,\r\n"
"  BetalingsTermijn INTEGER NOT NULL,\r\n"
"  BezorgAdres varchar(256) NOT NULL,\r\n"
"  BezorgAdresRegel2 varchar(256) NOT NULL,\r\n"
"  BezorgLand varchar(100) NOT NULL,\r\n"
"  BezorgPostcode varchar(40) NOT NULL,\r\n"
"  BezorgWoonplaats varchar(256) NOT NULL,\r\n"
"  BtwNummer varchar(40) NOT NULL,\r\n"
"  BurgerServiceNummer varchar(64) NOT NULL,\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  ConcatNaam varchar(512) NOT NULL,\r\n"
"  DateCreate datetime NOT NULL,\r\n"
"  DefaultBtwPercentage decimal(13,4) NOT NULL,\r\n"
"  EigenaarProf INTEGER NOT NULL,\r\n"
"  Email varchar(256) NOT NULL,\r\n"
"  GBT INTEGER NOT NULL,\r\n"
"  GeboorteDatum date NOT NULL,\r\n"
"  IP varchar(30) NOT NULL,\r\n"
"  IsAktieveKlant BOOLEAN NOT NULL,\r\n"
"  IsBedrijf BOOLEAN NOT NULL,\r\n"
"  IsBtwVerlegd BOOLEAN NOT NULL,\r\n"
"  IsDemoKlant BOOLEAN NOT NULL,\r\n"
"  IsLocked BOOLEAN NOT NULL,\r\n"
"  IsShowCardLinesInclBTW BOOLEAN NOT NULL,\r\n"
"  IsShowNotitieHint BOOLEAN NOT NULL,\r\n"
"  IsShowKlantDETAILS BOOLEAN NOT NULL,\r\n"
"  IsShowKlantTAV BOOLEAN NOT NULL,\r\n"
"  KortingType INTEGER NOT NULL,\r\n"
"  KvKnummer varchar(50) NOT NULL,\r\n"
"  Land varchar(256) NOT NULL,\r\n"
"  LandID INTEGER NOT NULL,\r\n"
"  LanguageID INTEGER NOT NULL,\r\n"
"  Notities varchar(4096) NOT NULL,\r\n"
"  NumberOfCards INTEGER NOT NULL,\r\n"
"  OmzetInPeriode decimal(13,4) NOT NULL,\r\n"
"  PolisNummer varchar(40) NOT NULL,\r\n"
"  Postcode varchar(40) NOT NULL,\r\n"
"  StandaardKorting decimal(13,4) NOT NULL,\r\n"
"  Telefoon_MOBIEL varchar(40) NOT NULL,\r\n"
"  Telefoon_THUIS varchar(40) NOT NULL,\r\n"
"  Telefoon_WERK varchar(40) NOT NULL,\r\n"
"  Valuta varchar(40) NOT NULL,\r\n"
"  VerzekeraarNaam varchar(80) NOT NULL,\r\n"
"  VisibilityFilter INTEGER NOT NULL,\r\n"
"  VolledigeNaam varchar(384) NOT NULL,\r\n"
"  Voornaam varchar(80) NULL,\r\n"
"  Website varchar(128) NOT NULL,\r\n"
"  WooCustomerID INTEGER NOT NULL,\r\n"
"  Woonplaats varchar(256) NOT NULL,\r\n"
"  IsWhatsApp BOOLEAN NOT NULL,\r\n"
"  RFID varchar(50) NOT NULL,\r\n"
"  KindNaam1 varchar(50) NOT NULL,\r\n"
"  KindGeboorteDatum1 datetime NOT NULL,\r\n"
"  KindNaam2 varchar(50) NOT NULL,\r\n"
"  KindGeboorteDatum2 datetime NOT NULL,\r\n"
"  KindNaam3 varchar(50) NOT NULL,\r\n"
"  KindGeboorteDatum3 datetime NOT NULL,\r\n"
"  KindNaam4 varchar(50) NOT NULL,\r\n"
"  KindGeboorteDatum4 datetime NOT NULL,\r\n"
"  WifiWachtwoord varchar(50) NOT NULL,\r\n"
"  ProjectID INTEGER NOT NULL,\r\n"
"  PRIMARY KEY (KlantID)\r\n"
");\n"
"\n"
"CREATE TABLE klantlocatiecontact (\r\n"
"  KlantLocatieContactID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  ContactNaam varchar(100) NOT NULL,\r\n"
"  FunctieOmschrijving varchar(80) NOT NULL,\r\n"
"  Adres varchar(100) NOT NULL,\r\n"
"  Postcode varchar(30) NOT NULL,\r\n"
"  Plaats varchar(100) NOT NULL,\r\n"
"  LandID INTEGER NOT NULL,\r\n"
"  ContactEmail varchar(100) NOT NULL,\r\n"
"  ContactEmailExtra varchar(100) NOT NULL,\r\n"
"  ContactTelefoon varchar(50) NOT NULL,\r\n"
"  ContactTelefoonExtra varchar(50) NOT NULL,\r\n"
"  Opmerkingen varchar(1024) NOT NULL,\r\n"
"  DateCreate DATETIME NOT NULL,\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  FOREIGN KEY (KlantID) REFERENCES klanten (KlantID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE klantlocatiecontacten (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  KlantLocatieContactID INTEGER NOT NULL,\r\n"
"  LocatieID INTEGER NOT NULL,\r\n"
"  FOREIGN KEY (LocatieID) REFERENCES klantlocaties (LocatieID) ON DELETE CASCADE,\r\n"
"  FOREIGN KEY (KlantLocatieContactID) REFERENCES klantlocatiecontact (KlantLocatieContactID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE klantlocaties (\r\n"
"  LocatieID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  LocatieNaam varchar(100) NOT NULL,\r\n"
"  Adres varchar(100) NOT NULL,\r\n"
"  AdresRegel2 varchar(100) NOT NULL,\r\n"
"  Postcode varchar(30) NOT NULL,\r\n"
"  Plaats varchar(100) NOT NULL,\r\n"
"  LandID INTEGER NOT NULL,\r\n"
"  AfstandEnkeleReis INTEGER NOT NULL,\r\n"
"  Opmerkingen varchar(1024) NOT NULL,\r\n"
"  ContactNaam varchar(100) NOT NULL,\r\n"
"  ContactEmail varchar(100) NOT NULL,\r\n"
"  ContactTelefoon varchar(50) NOT NULL,\r\n"
"  IsFactuurAdres BOOLEAN NOT NULL,\r\n"
"  IsHoofdLocatie BOOLEAN NOT NULL,\r\n"
"  IsOfferteAdres BOOLEAN NOT NULL,\r\n"
"  IsOrderAdres BOOLEAN NOT NULL,\r\n"
"  IsBezorgAdres BOOLEAN NOT NULL,\r\n"
"  DateCreate datetime NOT NULL,\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  FOREIGN KEY (KlantID) REFERENCES klanten (KlantID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE klantmandatoryfields (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  IsAfdeling BOOLEAN NOT NULL,\r\n"
"  IsBtwNummer BOOLEAN NOT NULL,\r\n"
"  IsKvKnummer BOOLEAN NOT NULL,\r\n"
"  IsPostcode BOOLEAN NOT NULL,\r\n"
"  IsAdres BOOLEAN NOT NULL,\r\n"
"  IsPlaats BOOLEAN NOT NULL,\r\n"
"  IsLand BOOLEAN NOT NULL,\r\n"
"  IsBezorgAdres BOOLEAN NOT NULL,\r\n"
"  IsBezorgPostcode BOOLEAN NOT NULL,\r\n"
"  IsBezorgWoonplaats BOOLEAN NOT NULL,\r\n"
"  IsBezorgLand BOOLEAN NOT NULL,\r\n"
"  IsTelefoon_THUIS BOOLEAN NOT NULL,\r\n"
"  IsTelefoon_WERK BOOLEAN NOT NULL,\r\n"
"  IsTelefoon_MOBIEL BOOLEAN NOT NULL,\r\n"
"  IsEmail BOOLEAN NOT NULL,\r\n"
"  IsBankRekeningNr BOOLEAN NOT NULL,\r\n"
"  IsBankTenNameVan BOOLEAN NOT NULL,\r\n"
"  IsGeboorteDatum BOOLEAN NOT NULL,\r\n"
"  IsBurgerServiceNummer BOOLEAN NOT NULL,\r\n"
"  IsWebsite BOOLEAN NOT NULL,\r\n"
"  IsVerzekeraarNaam BOOLEAN NOT NULL,\r\n"
"  IsPolisNummer BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE klantsettings (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  OmzetPeriodeDateStart DATE NOT NULL,\r\n"
"  OmzetPeriodeDateEnd DATE NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE kostenplaats (\r\n"
"  KostenPlaatsID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Code varchar(30) NOT NULL,\r\n"
"  Omschrijving varchar(80) NOT NULL,\r\n"
"  ConcatKostenPlaats varchar(110) NOT NULL,\r\n"
"  IsSystemField BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE landen (\r\n"
"  ID INTEGER NOT NULL,\r\n"
"  Landnaam varchar(60) NOT NULL,\r\n"
"  CountryLetterCode varchar(5) NOT NULL,\r\n"
"  MobileCountryCode varchar(5) NOT NULL,\r\n"
"  MobileNumberRegEx varchar(30) NOT NULL,\r\n"
"  FlagImageIndex INTEGER NOT NULL,\r\n"
"  IsLandEU BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE leveranciers (\r\n"
"  LeverancierID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Leveranciersnaam varchar(50) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE loginual (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  UserItem INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE loginusers (\r\n"
"  LoginUserID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  VolledigeNaam varchar(256) NOT NULL,\r\n"
"  LoginNaam varchar(20) NOT NULL,\r\n"
"  Password varchar(256) NOT NULL,\r\n"
"  IsAdmin BOOLEAN NOT NULL,\r\n"
"  MobileVerifyDate DATETIME NOT NULL,\r\n"
"  MobileNumber varchar(20) NOT NULL,\r\n"
"  MobileLandID integer NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE logos (\r\n"
"  LogoID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  IsLogoStretch BOOLEAN NOT NULL,\r\n"
"  IsLogoAutoSize BOOLEAN NOT NULL,\r\n"
"  LogoHeigth INTEGER NOT NULL,\r\n"
"  LogoWidth INTEGER NOT NULL,\r\n"
"  OriginalLogoHeigth INTEGER NOT NULL,\r\n"
"  OriginalLogoWidth INTEGER NOT NULL,\r\n"
"  LogoUserName varchar(50) NOT NULL,\r\n"
"  LogoFileExtension varchar(10) NOT NULL,\r\n"
"  Logo BLOB\r\n"
");\n"
"\n"
"CREATE TABLE menuitems (\r\n"
"  MenuItemID INTEGER NOT NULL,\r\n"
"  IsVisible BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE molliesettings (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  ApiKey varchar(200) NOT NULL,\r\n"
"  GebruikVanaf decimal(13,4) NOT NULL,\r\n"
"  IsUseBetaallinks BOOLEAN NOT NULL,\r\n"
"  IsShowMollieErrors BOOLEAN NOT NULL,\r\n"
"  IsAccountVerified BOOLEAN NOT NULL,\r\n"
"  IsShowQrCode BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE network (\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  IP varchar(30) NOT NULL,\r\n"
"  IsManueelIngetrokken BOOLEAN NOT NULL,\r\n"
"  IsConnectedNow BOOLEAN NOT NULL,\r\n"
"  ToggleCount INTEGER NOT NULL,\r\n"
"  LastSeen datetime NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE networkscan (\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  IP varchar(30) NOT NULL,\r\n"
"  IsMySQLFound BOOLEAN NOT NULL,\r\n"
"  Port INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE networkusage (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  IP varchar(30) NOT NULL,\r\n"
"  IsManueelIngetrokken BOOLEAN NOT NULL,\r\n"
"  IsConnectedNow BOOLEAN NOT NULL,\r\n"
"  ToggleCount INTEGER NOT NULL,\r\n"
"  LastSeen datetime NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE offerteakkoord (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  MasterID INTEGER NOT NULL,\r\n"
"  Token varchar(64) NOT NULL,\r\n"
"  Sleutel varchar(32) NOT NULL,\r\n"
"  Bedrag decimal(13,4) NOT NULL,\r\n"
"  GeldigTot DATETIME DEFAULT NULL,\r\n"
"  Status varchar(20) NOT NULL,\r\n"
"  DateCreate DATETIME NOT NULL,\r\n"
"  KlantNaam varchar(200) NOT NULL,\r\n"
"  KlantOpmerking varchar(1000) NOT NULL,\r\n"
"  KlantTijd DATETIME DEFAULT NULL,\r\n"
"  KlantIP varchar(45) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE paymentlines (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  PaymentHandle INTEGER NOT NULL,\r\n"
"  KostenPlaatsID INTEGER NOT NULL,\r\n"
"  ProductID INTEGER NOT NULL,\r\n"
"  BtwCode INTEGER NOT NULL,\r\n"
"  Omschrijving varchar(250) NOT NULL,\r\n"
"  BedragBetaaldVia varchar(30) NOT NULL,\r\n"
"  Aantal decimal(13,4) NOT NULL,\r\n"
"  EenheidsPrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  EenheidsPrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  EenheidsBtwBedrag decimal(13,4) NOT NULL,\r\n"
"  EenheidsBtwPercentage decimal(13,4) NOT NULL,\r\n"
"  TotaalPrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalPrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalPrijsBtwBedrag decimal(13,4) NOT NULL,\r\n"
"  IsBtwAftrekbaar BOOLEAN NOT NULL,\r\n"
"  FOREIGN KEY (PaymentHandle) REFERENCES payments (PaymentHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE payments (\r\n"
"  PaymentHandle INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  PaymentMasterID INTEGER NOT NULL,\r\n"
"  PaymentStatus INTEGER NOT NULL,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  LandID INTEGER NOT NULL,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  LocatieID INTEGER NOT NULL,\r\n"
"  ProjectID INTEGER NOT NULL,\r\n"
"  KostenPlaatsID INTEGER NOT NULL,\r\n"
"  BetaalDatum datetime DEFAULT NULL,\r\n"
"  TotalExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotalInclBTW decimal(13,4) NOT NULL,\r\n"
"  TotalBtwBedrag decimal(13,4) NOT NULL,\r\n"
"  TotalNetto decimal(13,4) NOT NULL,\r\n"
"  Titel varchar(255) NOT NULL,\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  IP varchar(30) NOT NULL,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID)\r\n"
");\n"
"\n"
"CREATE TABLE paymentsbijlagen (\r\n"
"  PaymentHandle INTEGER NOT NULL,\r\n"
"  Attachment longblob NOT NULL,\r\n"
"  FileName varchar(255) NOT NULL,\r\n"
"  FOREIGN KEY (PaymentHandle) REFERENCES payments (PaymentHandle) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE paymentstatus (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  PaymentStatus INTEGER NOT NULL,\r\n"
"  StatusText varchar(80) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE peppolcards (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  MasterID INTEGER NOT NULL,\r\n"
"  InvoiceID varchar(150) NOT NULL,\r\n"
"  IsSendToBugTracker boolean NOT NULL,\r\n"
"  DateCreate DATETIME NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE peppolcodes (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  SchemeID varchar(10) NOT NULL,\r\n"
"  SchemeCODE varchar(20) NOT NULL,\r\n"
"  SchemeNAME varchar(80) NOT NULL,\r\n"
"  Country varchar(5) NOT NULL,\r\n"
"  IsDefault boolean NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE peppolcompany (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  ApiKey varchar(80) NOT NULL,\r\n"
"  ValidatedBtwNummer varchar(80) NOT NULL,\r\n"
"  FOREIGN KEY (CompanyID) REFERENCES company (CompanyID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE peppolconfig (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  IsPeppolGlobalEnabled boolean NOT NULL,\r\n"
"  IsPerformAddressBookLookup boolean NOT NULL,\r\n"
"  IsIncludePDF boolean NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE peppolinbox (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  MessageID varchar(150) NOT NULL,\r\n"
"  Sender varchar(80) NOT NULL,\r\n"
"  OntvangenDatum DATETIME NOT NULL,\r\n"
"  DocType varchar(30) NOT NULL,\r\n"
"  FactuurNummer varchar(80) NOT NULL,\r\n"
"  FactuurDatum DATETIME DEFAULT NULL,\r\n"
"  VervalDatum DATETIME DEFAULT NULL,\r\n"
"  LeverancierNaam varchar(255) NOT NULL,\r\n"
"  LeverancierBtwNummer varchar(50) NOT NULL,\r\n"
"  Valuta varchar(10) NOT NULL,\r\n"
"  TotaalExclBTW decimal(13,4) NOT NULL,\r\n"
"  TotaalInclBTW decimal(13,4) NOT NULL,\r\n"
"  TeBetalen decimal(13,4) NOT NULL,\r\n"
"  Iban varchar(50) NOT NULL,\r\n"
"  BetalingsKenmerk varchar(140) NOT NULL,\r\n"
"  HasPDF boolean NOT NULL,\r\n"
"  IsBetaald boolean NOT NULL,\r\n"
"  BetaaldDatum DATETIME DEFAULT NULL,\r\n"
"  IsConfirmed boolean NOT NULL,\r\n"
"  PaymentMasterID INTEGER NOT NULL,\r\n"
"  XmlContent BLOB NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE peppolinvoices (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  CompanyID INTEGER NOT NULL,\r\n"
"  InvoiceID varchar(150) NOT NULL,\r\n"
"  InvoiceSender varchar(80) NOT NULL,\r\n"
"  InvoiceRecipient varchar(80) NOT NULL,\r\n"
"  InvoiceDirection varchar(20) NOT NULL,\r\n"
"  InvoiceFolder varchar(30) NOT NULL,\r\n"
"  InvoiceCreated DATETIME NOT NULL,\r\n"
"  InvoiceConfirmed boolean NOT NULL,\r\n"
"  DetailedStatus varchar(512) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE postcodecache (\r\n"
"  PostCode varchar(10) NOT NULL,\r\n"
"  Adres varchar(100) NOT NULL,\r\n"
"  Plaats varchar(100) NOT NULL,\r\n"
"  Provincie varchar (40) NOT NULL,\r\n"
"  LandCode varchar(5) NOT NULL,\r\n"
"  LandID INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE productbucket (\r\n"
"  BucketID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Omschrijving varchar(250) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE productbucketlines (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  BucketID INTEGER NOT NULL,\r\n"
"  Hoeveelheid decimal(13,4) NOT NULL,\r\n"
"  IsUseSpecialPrice BOOLEAN NOT NULL,\r\n"
"  ProductID INTEGER NOT NULL,\r\n"
"  FOREIGN KEY (BucketID) REFERENCES productbucket (BucketID) ON DELETE CASCADE\r\n"
");\n"
"\n"
"CREATE TABLE producten (\r\n"
"  ProductID INTEGER NOT NULL,\r\n"
"  Omschrijving varchar(1536) NOT NULL,\r\n"
"  ProductCode varchar(80) NOT NULL,\r\n"
"  Eenheid varchar(100) NOT NULL,\r\n"
"  BtwPercentage decimal(13,4) NOT NULL,\r\n"
"  PrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  PrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  BtwBedrag decimal(13,4) NOT NULL,\r\n"
"  IsDienst BOOLEAN NOT NULL,\r\n"
"  CalculatorMarge decimal(13,4) NOT NULL,\r\n"
"  CalculatorToeslag decimal(13,4) NOT NULL,\r\n"
"  CalculatorDealerKorting decimal(13,4) NOT NULL,\r\n"
"  KostprijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  KostprijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  KostprijsBtwBedrag decimal(13,4) NOT NULL,\r\n"
"  KostprijsBtwPercentage decimal(13,4) NOT NULL,\r\n"
"  SpecialePrijsInclBTW decimal(13,4) NOT NULL,\r\n"
"  SpecialePrijsExclBTW decimal(13,4) NOT NULL,\r\n"
"  SpecialePrijsBtwBedrag decimal(13,4) NOT NULL,\r\n"
"  SpecialePrijsBtwPercentage decimal(13,4) NOT NULL,\r\n"
"  IsCountInVoorraad BOOLEAN NOT NULL,\r\n"
"  LastUpdate datetime NOT NULL,\r\n"
"  HuidigeVoorraad decimal(13,4) NOT NULL,\r\n"
"  VoorraadDrempel decimal(13,4) NOT NULL,\r\n"
"  VoorraadWaardeKostprExclBTW decimal(13,4) NOT NULL,\r\n"
"  VoorraadWaardeKostprInclBTW decimal(13,4) NOT NULL,\r\n"
"  Locatie varchar(100) NOT NULL,\r\n"
"  ProductGroep varchar(80) NOT NULL,\r\n"
"  Fabrikantnaam varchar(50) NOT NULL,\r\n"
"  Leveranciersnaam varchar(50) NOT NULL,\r\n"
"  Opmerkingen varchar(1024) NOT NULL,\r\n"
"  DatumAankoop datetime NOT NULL,\r\n"
"  DatumHoudbaar datetime NOT NULL,\r\n"
"  VisibilityFilter INTEGER NOT NULL,\r\n"
"  VIP decimal(13,4) NOT NULL,\r\n"
"  WooProductID INTEGER NOT NULL,\r\n"
"  PRIMARY KEY (ProductID)\r\n"
");\n"
"\n"
"CREATE TABLE productgroepen (\r\n"
"  ProductGroep varchar(80) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE productimages (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  ProductID INTEGER NOT NULL,\r\n"
"  ProductImageIndex INTEGER NOT NULL,\r\n"
"  ImageFilename varchar(100) NOT NULL,\r\n"
"  ImageURL varchar(255) NOT NULL,\r\n"
"  ImageBlob BLOB\r\n"
");\n"
"\n"
"CREATE TABLE productsettings (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  DateStart DATE NOT NULL,\r\n"
"  DateEnd DATE NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE projectbudget (\r\n"
"  BudgetID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  ProjectID INTEGER NOT NULL,\r\n"
"  Niveau INTEGER NOT NULL,\r\n"
"  ProductGroep varchar(80) NOT NULL,\r\n"
"  ProductID INTEGER NOT NULL,\r\n"
"  BudgetBedrag decimal(13,4) NOT NULL,\r\n"
"  BudgetAantal decimal(13,4) NOT NULL,\r\n"
"  PeriodeVan datetime NOT NULL,\r\n"
"  PeriodeTm datetime NOT NULL,\r\n"
"  Opmerkingen varchar(255) NOT NULL,\r\n"
"  DateCreate datetime NOT NULL,\r\n"
"  VerbruiktBedrag decimal(13,4) NOT NULL,\r\n"
"  VerbruiktAantal decimal(13,4) NOT NULL,\r\n"
"  RestBedrag decimal(13,4) NOT NULL,\r\n"
"  RestAantal decimal(13,4) NOT NULL,\r\n"
"  PctBedrag decimal(13,4) NOT NULL,\r\n"
"  PctTijd decimal(13,4) NOT NULL,\r\n"
"  PctAantal decimal(13,4) NOT NULL,\r\n"
"  WarningPctTijd decimal(13,4) NOT NULL DEFAULT 80,\r\n"
"  WarningPctAantal decimal(13,4) NOT NULL DEFAULT 80,\r\n"
"  WarningPctBedrag decimal(13,4) NOT NULL DEFAULT 80\r\n"
");\n"
"\n"
"CREATE TABLE projecten (\r\n"
"  ProjectID INTEGER PRIMARY KEY,\r\n"
"  ProjectNaam varchar(100) NOT NULL,\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  LocatieID INTEGER NOT NULL,\r\n"
"  ProjectStatusID INTEGER NOT NULL,\r\n"
"  DateCreate datetime NOT NULL,\r\n"
"  Opmerkingen varchar(1024) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE projectstatus (\r\n"
"  ProjectStatusID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Status varchar(100) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE reportlanguage (\r\n"
"  LanguageID INTEGER NOT NULL,\r\n"
"  Aanbetaling varchar(80) NOT NULL,\r\n"
"  AanbetalingVia varchar(80) NOT NULL,\r\n"
"  TekstTotaal varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanFactuurIncBTW varchar(100) NOT NULL,\r\n"
"  TekstFactuurBtwBedrag varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanFactuurExcBTW varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanOfferteIncBTW varchar(100) NOT NULL,\r\n"
"  TekstOfferteBtwBedrag varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanOfferteExcBTW varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanConceptIncBTW varchar(100) NOT NULL,\r\n"
"  TekstConceptBtwBedrag varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanConceptExcBTW varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanFactuurVrijgesteldBTW varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanOfferteVrijgesteldBTW varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanOrderBevestigingIncBTW varchar(100) NOT NULL,\r\n"
"  TekstOrderBevestigingBtwBedrag varchar(100) NOT NULL,\r\n"
"  TekstTotaalVanOrderBevestigingExcBTW varchar(100) NOT NULL,\r\n"
"  TekstFactuurStatusCrediteringVanFactuur varchar(100) NOT NULL,\r\n"
"  TekstBrutoTotaalZonderKorting varchar(100) NOT NULL,\r\n"
"  TekstNettoTotaalZonderKorting varchar(100) NOT NULL,\r\n"
"  TekstBtwVerlegdNaarKlant varchar(100) NOT NULL,\r\n"
"  TekstSplitBTW varchar(100) NOT NULL,\r\n"
"  TekstGeenBTW varchar(100) NOT NULL,\r\n"
"  TekstVoorschotNota varchar(100) NOT NULL,\r\n"
"  TekstEindNota varchar(100) NOT NULL,\r\n"
"  TekstInMindering varchar(100) NOT NULL,\r\n"
"  LabelTekstBtwVerlegdFactuur varchar(100) NOT NULL,\r\n"
"  LabelTekstBtwVerlegdOfferte varchar(100) NOT NULL,\r\n"
"  LabelOpenstaandBedrag varchar(80) NOT NULL,\r\n"
"  LabelBedragReedsVoldaan varchar(80) NOT NULL,\r\n"
"  LabelBtwVerlegdTotaal varchar(80) NOT NULL,\r\n"
"  LabelVan varchar(40) NOT NULL,\r\n"
"  LabelAan varchar(40) NOT NULL,\r\n"
"  LabelPaginaNummer varchar(40) NOT NULL,\r\n"
"  LabelKorting varchar(80) NOT NULL,\r\n"
"  LabelLosseKorting varchar(80) NOT NULL,\r\n"
"  LabelRegelKorting varchar(80) NOT NULL,\r\n"
"  LabelTekstVervalDatum varchar(40) NOT NULL,\r\n"
"  LabelVerkoper varchar(80) NOT NULL,\r\n"
"  LabelTekstCardIDFactuur varchar(80) NOT NULL,\r\n"
"  LabelTekstCardIDOfferte varchar(80) NOT NULL,\r\n"
"  LabelTekstCardIDCreditFactuur varchar(80) NOT NULL,\r\n"
"  LabelTekstCardDatumFactuur varchar(80) NOT NULL,\r\n"
"  LabelTekstCardDatumOfferte varchar(80) NOT NULL,\r\n"
"  LabelTekstCardDatumCreditFactuur varchar(80) NOT NULL,\r\n"
"  LabelTekstCardDatumConcept varchar(80) NOT NULL,\r\n"
"  LabelTekstOrderbevestigingDatum varchar(80) NOT NULL,\r\n"
"  LabelTekstRekeningVoorFactuur varchar(80) NOT NULL,\r\n"
"  LabelTekstRekeningVoorOfferte varchar(80) NOT NULL,\r\n"
"  LabelTekstRekeningVoorCreditFactuur varchar(80) NOT NULL,\r\n"
"  LabelIsGeleverdJA varchar(20) NOT NULL,\r\n"
"  LabelIsGeleverdNEE varchar(20) NOT NULL,\r\n"
"  LabelUwKenmerk varchar(80) NOT NULL,\r\n"
"  LabelProductCode varchar(80) NOT NULL,\r\n"
"  LabelCardTypeFactuur varchar(80) NOT NULL,\r\n"
"  LabelCardTypeOfferte varchar(80) NOT NULL,\r\n"
"  LabelCardTypeConcept varchar(80) NOT NULL,\r\n"
"  LabelCardTypeHerinnering varchar(80) NOT NULL,\r\n"
"  LabelCardTypeAanmaning varchar(80) NOT NULL,\r\n"
"  LabelCardTypeIngebrekestelling varchar(80) NOT NULL,\r\n"
"  LabelCardTypeCreditFactuur varchar(80) NOT NULL,\r\n"
"  LabelCardTypePakbon varchar(80) NOT NULL,\r\n"
"  LabelCardTypeMagazijnBon varchar(80) NOT NULL,\r\n"
"  LabelCardTypeOrderBevestiging varchar(80) NOT NULL,\r\n"
"  LabelCardTypeWerkbon varchar(80) NOT NULL,\r\n"
"  LabelCardTypeVoorwaarden varchar(80) NOT NULL,\r\n"
"  ColHeaderBedrag varchar(80) NOT NULL,\r\n"
"  ColHeaderBedragNETTO varchar(80) NOT NULL,\r\n"
"  ColHeaderBedragBRUTO varchar(80) NOT NULL,\r\n"
"  ColHeaderLeveringsDatum varchar(80) NOT NULL,\r\n"
"  ColHeaderBtwPercentage varchar(80) NOT NULL,\r\n"
"  ColHeaderHoeveelheid varchar(80) NOT NULL,\r\n"
"  ColHeaderEenheid varchar(80) NOT NULL,\r\n"
"  ColHeaderEenheidsPrijs varchar(80) NOT NULL,\r\n"
"  ColHeaderOmschrijving varchar(80) NOT NULL,\r\n"
"  ColHeaderGeleverd varchar(80) NOT NULL,\r\n"
"  TekstSummaryLines varchar(512) NOT NULL,\r\n"
"  TekstFactuurStatusOpen varchar(512) NOT NULL,\r\n"
"  TekstFactuurStatusBetaald varchar(512) NOT NULL,\r\n"
"  TekstFactuurStatusCreditFactuur varchar(512) NOT NULL,\r\n"
"  SignOffTekstBon1 varchar(80) NOT NULL,\r\n"
"  SignOffTekstBon2 varchar(80) NOT NULL,\r\n"
"  SignOffTekstBon3 varchar(80) NOT NULL,\r\n"
"  SignOffTekstBon4 varchar(80) NOT NULL,\r\n"
"  Betaallink varchar(150) NOT NULL,\r\n"
"  TermijnPeriodeTekst varchar(80) NOT NULL,\r\n"
"  TermijnPeriodeTekstMetDatum varchar(80) NOT NULL,\r\n"
"  TermijnPeriodeTekstRest varchar(80) NOT NULL,\r\n"
"  KortingToegepast varchar(80) NOT NULL,\r\n"
"  KortingOp varchar(80) NOT NULL,\r\n"
"  BtwOver varchar(80) NOT NULL,\r\n"
"  SubTotaal varchar(80) NOT NULL,\r\n"
"  OrderNummer varchar(250) NOT NULL,\r\n"
"  TekstHerinnering BLOB,\r\n"
"  TekstAanmaning BLOB,\r\n"
"  TekstIngebrekestelling BLOB,\r\n"
"  IntroTekstHerinnering BLOB,\r\n"
"  IntroTekstAanmaning BLOB,\r\n"
"  IntroTekstIngebrekestelling BLOB,\r\n"
"  DefaultFactuurVoetregel BLOB,\r\n"
"  DefaultOfferteVoetregel BLOB,\r\n"
"  DefaultIntroTekst BLOB,\r\n"
"  DefaultAfsluitTekst BLOB\r\n"
");\n"
"\n"
"CREATE TABLE reports (\r\n"
"  ReportID INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  Omschrijving varchar(100) NOT NULL,\r\n"
"  FileName varchar(80) NOT NULL,\r\n"
"  ReportType INTEGER NOT NULL,\r\n"
"  IsSystemReport BOOLEAN NOT NULL,\r\n"
"  LineSpacing INTEGER NOT NULL,\r\n"
"  ReportBlob BLOB,\r\n"
"  BackGroundImage BLOB,\r\n"
"  BackGroundImageFileExt varchar(10) NOT NULL,\r\n"
"  IsUseUserReportFont BOOLEAN NOT NULL,\r\n"
"  ColorOfLines VARCHAR(20) NOT NULL,\r\n"
"  ColorOfText VARCHAR(20) NOT NULL,\r\n"
"  ColorOfFillAreas VARCHAR(20) NOT NULL,\r\n"
"  ReportFont VARCHAR(250) NOT NULL,\r\n"
"  FontSizeAdjust INTEGER NOT NULL,\r\n"
"  PrintMarginTop INTEGER NOT NULL,\r\n"
"  PrintMarginBottom INTEGER NOT NULL,\r\n"
"  PrintMarginLeft INTEGER NOT NULL,\r\n"
"  PrintMarginRight INTEGER NOT NULL,\r\n"
"  SummaryAlignment INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE reportsettings (\r\n"
"  IsDisableGhostscript BOOLEAN NOT NULL,\r\n"
"  IsKeepOmschrijvingTogether BOOLEAN NOT NULL,\r\n"
"  IsSummaryAlwaysOnNewPage BOOLEAN NOT NULL,\r\n"
"  IsShowBtwPercentage BOOLEAN NOT NULL,\r\n"
"  IsShowCardLinesInclBTW BOOLEAN NOT NULL,\r\n"
"  IsShowCardStatus BOOLEAN NOT NULL,\r\n"
"  IsShowDatumLevering BOOLEAN NOT NULL,\r\n"
"  IsShowDatumOpenstaandBedrag BOOLEAN NOT NULL,\r\n"
"  IsShowEenheidsPrijs BOOLEAN NOT NULL,\r\n"
"  IsShowEenheidsprijsInclBTW BOOLEAN NOT NULL,\r\n"
"  IsShowGeleverdPakbonVierkant BOOLEAN NOT NULL,\r\n"
"  IsShowHeaderBand BOOLEAN NOT NULL,\r\n"
"  IsShowHeaderBandOnFirstPage BOOLEAN NOT NULL,\r\n"
"  IsShowHeaderBandOnLastPage BOOLEAN NOT NULL,\r\n"
"  IsShowIsGeleverd BOOLEAN NOT NULL,\r\n"
"  IsShowKlantDETAILS BOOLEAN NOT NULL,\r\n"
"  IsShowKortingInOmschrijving BOOLEAN NOT NULL,\r\n"
"  IsShowKortingTotaalAbsoluteInSummary BOOLEAN NOT NULL,\r\n"
"  IsShowKortingBedragInSummary BOOLEAN NOT NULL,\r\n"
"  IsShowKlantTAV BOOLEAN NOT NULL,\r\n"
"  IsShowProductCode BOOLEAN NOT NULL,\r\n"
"  IsShowProductLocatieOnMagazijnbon BOOLEAN NOT NULL,\r\n"
"  IsShowProductLocatieOnPakbon BOOLEAN NOT NULL,\r\n"
"  IsShowSimpleBtwIfZero BOOLEAN NOT NULL,\r\n"
"  IsShowValuta BOOLEAN NOT NULL,\r\n"
"  IsShowValutaSymbol BOOLEAN NOT NULL,\r\n"
"  IsShowValutaSymbolOpRegel BOOLEAN NOT NULL,\r\n"
"  IsShowVoetregel BOOLEAN NOT NULL,\r\n"
"  LayoutPresentation INTEGER NOT NULL,\r\n"
"  PrintSortOrderFactuur INTEGER NOT NULL,\r\n"
"  PrintSortOrderMagazijnbon INTEGER NOT NULL,\r\n"
"  PrintSortOrderOfferte INTEGER NOT NULL,\r\n"
"  PrintSortOrderPakbon INTEGER NOT NULL,\r\n"
"  PrintToPdfBatchDelay INTEGER NOT NULL,\r\n"
"  FontSizeSumArea INTEGER NOT NULL,\r\n"
"  PrintLayout INTEGER NOT NULL,\r\n"
"  PrintLayoutPakbon INTEGER NOT NULL,\r\n"
"  LogoStretchTop1 BOOLEAN NOT NULL,\r\n"
"  LogoStretchTop2 BOOLEAN NOT NULL,\r\n"
"  LogoStretchFooter1 BOOLEAN NOT NULL,\r\n"
"  LogoStretchFooter2 BOOLEAN NOT NULL,\r\n"
"  LogoHeigthTop1 INTEGER NOT NULL,\r\n"
"  LogoHeigthTop2 INTEGER NOT NULL,\r\n"
"  LogoHeigthFooter1 INTEGER NOT NULL,\r\n"
"  LogoHeigthFooter2 INTEGER NOT NULL,\r\n"
"  LogoLeftTop1 INTEGER NOT NULL,\r\n"
"  LogoLeftTop2 INTEGER NOT NULL,\r\n"
"  LogoLeftFooter1 INTEGER NOT NULL,\r\n"
"  LogoLeftFooter2 INTEGER NOT NULL,\r\n"
"  LogoTopTop1 INTEGER NOT NULL,\r\n"
"  LogoTopTop2 INTEGER NOT NULL,\r\n"
"  LogoTopFooter1 INTEGER NOT NULL,\r\n"
"  LogoTopFooter2 INTEGER NOT NULL,\r\n"
"  LogoWidthTop1 INTEGER NOT NULL,\r\n"
"  LogoWidthTop2 INTEGER NOT NULL,\r\n"
"  LogoWidthFooter1 INTEGER NOT NULL,\r\n"
"  LogoWidthFooter2 INTEGER NOT NULL,\r\n"
"  LineSpacing INTEGER NOT NULL,\r\n"
"  PrintAreaAantalVrijeInvulVakken INTEGER NOT NULL,\r\n"
"  LogoTop1 longblob,\r\n"
"  LogoTop2 longblob,\r\n"
"  LogoFooter1 longblob,\r\n"
"  LogoFooter2 longblob,\r\n"
"  IsUseUserReportFont BOOLEAN NOT NULL,\r\n"
"  IsUseUserReportFontPakbon BOOLEAN NOT NULL,\r\n"
"  IsUseUserReportFontMagazijnbon BOOLEAN NOT NULL,\r\n"
"  IsLogoTop1AutoSize BOOLEAN NOT NULL,\r\n"
"  IsLogoTop2AutoSize BOOLEAN NOT NULL,\r\n"
"  IsLogoFooter1AutoSize BOOLEAN NOT NULL,\r\n"
"  IsLogoFooter2AutoSize BOOLEAN NOT NULL,\r\n"
"  ReportFont varchar(250) not null,\r\n"
"  ReportFontPakbon varchar(250) not null,\r\n"
"  ReportFontMagazijnbon varchar(250) not null,\r\n"
"  FontSizeAdjust INTEGER NOT NULL,\r\n"
"  FontSizeAdjustPakbon INTEGER NOT NULL,\r\n"
"  FontSizeAdjustMagazijnbon INTEGER NOT NULL,\r\n"
"  PrintMarginTop INTEGER NOT NULL,\r\n"
"  PrintMarginBottom INTEGER NOT NULL,\r\n"
"  PrintMarginLeft INTEGER NOT NULL,\r\n"
"  PrintMarginRight INTEGER NOT NULL,\r\n"
"  CardDateFormat INTEGER\r\n"
");\n"
"\n"
"CREATE TABLE reportuserlanguage (\r\n"
"  ID INTEGER NOT NULL,\r\n"
"  Language varchar(60) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE settings (\r\n"
"  AppVersion varchar(80) NOT NULL,\r\n"
"  ContiniousCardID BOOLEAN NOT NULL,\r\n"
"  DefaultBetalingsTermijn INTEGER NOT NULL,\r\n"
"  DefaultPrintCopies INTEGER NOT NULL,\r\n"
"  DefaultPrintCopiesMagazijnbon INTEGER NOT NULL,\r\n"
"  DefaultPrintCopiesOfferte INTEGER NOT NULL,\r\n"
"  DefaultPrintCopiesPakbon INTEGER NOT NULL,\r\n"
"  ReRividozivURL varchar(200) NOT NULL,\r\n"
"  DemoDataLoaded BOOLEAN NOT NULL,\r\n"
"  FactuurNummerCustomPrefix varchar(40) NOT NULL,\r\n"
"  FactuurNummerPrefixMethod INTEGER NOT NULL,\r\n"
"  FirstInstallDateCleanDatabase varchar(100) NOT NULL,\r\n"
"  FileNameBuilderFormatPDF varchar(80) NOT NULL,\r\n"
"  InitialAppVersion varchar(40) NOT NULL,\r\n"
"  IsAllowNegatieveProductVoorraad BOOLEAN NOT NULL,\r\n"
"  IsAllowCardsEdit BOOLEAN NOT NULL,\r\n"
"  IsFillGapCardID BOOLEAN NOT NULL,\r\n"
"  IsIncludePdfsInBackup BOOLEAN NOT NULL,\r\n"
"  IsKlantAutofillFieldBEZORGADRES BOOLEAN NOT NULL,\r\n"
"  IsKlantAutofillFieldDETAIL BOOLEAN NOT NULL,\r\n"
"  IsKlantAutofillFieldTAV BOOLEAN NOT NULL,\r\n"
"  IsMonitorPrintProcess BOOLEAN NOT NULL,\r\n"
"  IsNetworkConnectByHostname BOOLEAN NOT NULL,\r\n"
"  IsPdfEmbedAllFonts BOOLEAN NOT NULL,\r\n"
"  IsPdfSubsetFonts BOOLEAN NOT NULL,\r\n"
"  IsShowHintWhenVoorraadTeLaag BOOLEAN NOT NULL,\r\n"
"  IsUseCardIdPerCompany BOOLEAN NOT NULL,\r\n"
"  IsUseCardTypePrefix BOOLEAN NOT NULL,\r\n"
"  IsUseDashInCardID BOOLEAN NOT NULL,\r\n"
"  IsUseExternalPdfPrinter BOOLEAN NOT NULL,\r\n"
"  IsUseGlobalVoorraadTelling BOOLEAN NOT NULL,\r\n"
"  IsThemeCompact BOOLEAN NOT NULL,\r\n"
"  DizivovoVorurURL varchar(200) NOT NULL,\r\n"
"  MinimalCardID INTEGER NOT NULL,\r\n"
"  MinimalKlantID INTEGER NOT NULL,\r\n"
"  MinVersionAppMajor INTEGER NOT NULL,\r\n"
"  MinVersionAppMinor INTEGER NOT NULL,\r\n"
"  MinVersionDB INTEGER NOT NULL,\r\n"
"  NextIntegrityCheck datetime NOT NULL,\r\n"
"  Password varchar(2048) NOT NULL,\r\n"
"  SetupWizardCompleted BOOLEAN NOT NULL,\r\n"
"  ThemaKleuren INTEGER NOT NULL,\r\n"
"  UsePassword BOOLEAN NOT NULL,\r\n"
"  VerkoperVerplicht BOOLEAN NOT NULL,\r\n"
"  VersionControlMode INTEGER NOT NULL,\r\n"
"  VoorschotType INTEGER NOT NULL,\r\n"
"  VoorschotValue decimal(13,4) NOT NULL,\r\n"
"  ZoomLinkEditorURL varchar(200) NOT NULL,\r\n"
"  SmsApiCount INTEGER NOT NULL,\r\n"
"  IsMustCheckVeldorixV5 BOOLEAN,\r\n"
"  IsMustCheckTondrax BOOLEAN,\r\n"
"  RASD BOOLEAN\r\n"
");\n"
"\n"
"CREATE TABLE syslog (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  LoginUserID INTEGER NOT NULL,\r\n"
"  Code INTEGER NOT NULL,\r\n"
"  ComputerName varchar(80) NOT NULL,\r\n"
"  DateCreate DATETIME NOT NULL,\r\n"
"  Description varchar(255) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE templates (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  IsDefault BOOLEAN NOT NULL,\r\n"
"  TemplateNaam varchar(30) NOT NULL,\r\n"
"  TemplateType INTEGER NOT NULL,\r\n"
"  Template longblob NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE urenritten (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  IsRit BOOLEAN NOT NULL,\r\n"
"  Tijdsduur decimal(13,4) NOT NULL,\r\n"
"  DateStart datetime NOT NULL,\r\n"
"  Week INTEGER NOT NULL,\r\n"
"  Maand INTEGER NOT NULL,\r\n"
"  Jaar INTEGER NOT NULL,\r\n"
"  Omschrijving varchar(512) NOT NULL,\r\n"
"  KlantID INTEGER NOT NULL,\r\n"
"  LocatieID INTEGER NOT NULL,\r\n"
"  MasterID INTEGER NOT NULL,\r\n"
"  ProjectID INTEGER NOT NULL,\r\n"
"  VertrekAdres varchar(80) NOT NULL,\r\n"
"  BezoekAdres varchar(80) NOT NULL,\r\n"
"  AfstandEnkeleReis INTEGER NOT NULL,\r\n"
"  BeginstandTeller INTEGER NOT NULL,\r\n"
"  EindstandTeller INTEGER NOT NULL,\r\n"
"  NettoZakelijkeKilometers INTEGER NOT NULL,\r\n"
"  PriveKilometers INTEGER NOT NULL,\r\n"
"  IsRetour BOOLEAN NOT NULL,\r\n"
"  IsZakelijkeRit BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE urenrittentarieven (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  UurTarief DECIMAL(13,4) NOT NULL,\r\n"
"  KilometerTarief DECIMAL(13,4) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE valuta (\r\n"
"  ShortDescription varchar(8) NOT NULL,\r\n"
"  FullDescription varchar(40) NOT NULL,\r\n"
"  ValutaSymbol varchar(4) NOT NULL,\r\n"
"  ValutaKoers decimal(13,4) NOT NULL,\r\n"
"  IsDefault BOOLEAN NOT NULL,\r\n"
"  LanguageID INTEGER NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE verkopers (\r\n"
"  VerkoperNaam varchar(80) NOT NULL,\r\n"
"  FooterID INTEGER NOT NULL,\r\n"
"  IsUseEmailFooter BOOLEAN NOT NULL,\r\n"
"  PRIMARY KEY (VerkoperNaam)\r\n"
");\n"
"\n"
"CREATE TABLE verzekeraars (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  VerzekeraarNaam varchar(80) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE woocustomers (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  WooCustomerID INTEGER NOT NULL,\r\n"
"  DateCreated DATETIME NOT NULL,\r\n"
"  DateModified DATETIME NOT NULL,\r\n"
"  Email VARCHAR(70) NOT NULL,\r\n"
"  FirstName VARCHAR(30) NOT NULL,\r\n"
"  LastName VARCHAR(30) NOT NULL,\r\n"
"  Role VARCHAR(30) NOT NULL,\r\n"
"  UserName VARCHAR(30) NOT NULL,\r\n"
"  BillingFirstName VARCHAR(30) NOT NULL,\r\n"
"  BillingLastName VARCHAR(30) NOT NULL,\r\n"
"  BillingCompany VARCHAR(100) NOT NULL,\r\n"
"  BillingAddress1 VARCHAR(100) NOT NULL,\r\n"
"  BillingAddress2 VARCHAR(100) NOT NULL,\r\n"
"  BillingCity VARCHAR(50) NOT NULL,\r\n"
"  BillingState VARCHAR(50) NOT NULL,\r\n"
"  BillingPostcode VARCHAR(25) NOT NULL,\r\n"
"  BillingCountry VARCHAR(50) NOT NULL,\r\n"
"  BillingEmail VARCHAR(70) NOT NULL,\r\n"
"  BillingPhone VARCHAR(30) NOT NULL,\r\n"
"  ShippingFirstName VARCHAR(30) NOT NULL,\r\n"
"  ShippingLastName VARCHAR(30) NOT NULL,\r\n"
"  ShippingCompany VARCHAR(100) NOT NULL,\r\n"
"  ShippingAddress1 VARCHAR(100) NOT NULL,\r\n"
"  ShippingAddress2 VARCHAR(100) NOT NULL,\r\n"
"  ShippingCity VARCHAR(50) NOT NULL,\r\n"
"  ShippingState VARCHAR(50) NOT NULL,\r\n"
"  ShippingPostcode VARCHAR(25) NOT NULL,\r\n"
"  ShippingCountry VARCHAR(50) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE wooorderfees (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  WooOrderID INTEGER NOT NULL,\r\n"
"  WooFeeID INTEGER NOT NULL,\r\n"
"  Name VARCHAR(512) NOT NULL,\r\n"
"  TaxClass VARCHAR(30) NOT NULL,\r\n"
"  TaxStatus VARCHAR(30) NOT NULL,\r\n"
"  Total DECIMAL(13,4) NOT NULL,\r\n"
"  TotalTax DECIMAL(13,4) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE wooorderlines (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  WooOrderID INTEGER NOT NULL,\r\n"
"  WooLineID INTEGER NOT NULL,\r\n"
"  Name VARCHAR(512) NOT NULL,\r\n"
"  ProductID integer NOT NULL,\r\n"
"  VariationID integer NOT NULL,\r\n"
"  Quantity integer NOT NULL,\r\n"
"  TaxClass VARCHAR(30) NOT NULL,\r\n"
"  SubTotal DECIMAL(13,4) NOT NULL,\r\n"
"  SubTotalTax DECIMAL(13,4) NOT NULL,\r\n"
"  Total DECIMAL(13,4) NOT NULL,\r\n"
"  TotalTax DECIMAL(13,4) NOT NULL,\r\n"
"  SKU VARCHAR(100) NOT NULL,\r\n"
"  Price DECIMAL(13,4) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE wooorders (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  WooOrderID INTEGER NOT NULL,\r\n"
"  ParentID INTEGER NOT NULL,\r\n"
"  Number INTEGER NOT NULL,\r\n"
"  OrderKey VARCHAR(80) NOT NULL,\r\n"
"  CreatedVia VARCHAR(80) NOT NULL,\r\n"
"  Version VARCHAR(20) NOT NULL,\r\n"
"  StatusWOOCOMMERCE VARCHAR(50) NOT NULL,\r\n"
"  StatusVELDORIX INTEGER NOT NULL,\r\n"
"  currency VARCHAR(25) NOT NULL,\r\n"
"  DiscountTotal DECIMAL(13,4) NOT NULL,\r\n"
"  DiscountTax DECIMAL(13,4) NOT NULL,\r\n"
"  ShippingTotal DECIMAL(13,4) NOT NULL,\r\n"
"  ShippingTax DECIMAL(13,4) NOT NULL,\r\n"
"  CartTax DECIMAL(13,4) NOT NULL,\r\n"
"  Total DECIMAL(13,4) NOT NULL,\r\n"
"  TotalTax DECIMAL(13,4) NOT NULL,\r\n"
"  PricesIncludeTax BOOLEAN NOT NULL,\r\n"
"  WooCustomerID INTEGER NOT NULL,\r\n"
"  CustomerIpAddress VARCHAR(35) NOT NULL,\r\n"
"  CustomerUserAgent VARCHAR(255) NOT NULL,\r\n"
"  CustomerNote VARCHAR(255) NOT NULL,\r\n"
"  DatePaid DATETIME NOT NULL,\r\n"
"  DateCompleted DATETIME NOT NULL,\r\n"
"  DateCreated DATETIME NOT NULL,\r\n"
"  DateModified DATETIME NOT NULL,\r\n"
"  PaymentMethodTitle VARCHAR(80) NOT NULL,\r\n"
"  TransactionID VARCHAR(50) NOT NULL,\r\n"
"  BillingFirstName VARCHAR(30) NOT NULL,\r\n"
"  BillingLastName VARCHAR(30) NOT NULL,\r\n"
"  BillingCompany VARCHAR(100) NOT NULL,\r\n"
"  BillingAddress1 VARCHAR(100) NOT NULL,\r\n"
"  BillingAddress2 VARCHAR(100) NOT NULL,\r\n"
"  BillingCity VARCHAR(50) NOT NULL,\r\n"
"  BillingState VARCHAR(50) NOT NULL,\r\n"
"  BillingPostcode VARCHAR(25) NOT NULL,\r\n"
"  BillingCountry VARCHAR(50) NOT NULL,\r\n"
"  BillingEmail VARCHAR(70) NOT NULL,\r\n"
"  BillingPhone VARCHAR(30) NOT NULL,\r\n"
"  ShippingFirstName VARCHAR(30) NOT NULL,\r\n"
"  ShippingLastName VARCHAR(30) NOT NULL,\r\n"
"  ShippingCompany VARCHAR(100) NOT NULL,\r\n"
"  ShippingAddress1 VARCHAR(100) NOT NULL,\r\n"
"  ShippingAddress2 VARCHAR(100) NOT NULL,\r\n"
"  ShippingCity VARCHAR(50) NOT NULL,\r\n"
"  ShippingState VARCHAR(50) NOT NULL,\r\n"
"  ShippingPostcode VARCHAR(25) NOT NULL,\r\n"
"  ShippingCountry VARCHAR(50) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE wooproducts (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  WooProductID INTEGER NOT NULL,\r\n"
"  Name VARCHAR(512) NOT NULL,\r\n"
"  Permalink VARCHAR(512) NOT NULL,\r\n"
"  DateCreated DATETIME NOT NULL,\r\n"
"  DateModified DATETIME NOT NULL,\r\n"
"  ProductType VARCHAR(30) NOT NULL,\r\n"
"  StatusPRODUCT VARCHAR(50) NOT NULL,\r\n"
"  Description VARCHAR(4096) NOT NULL,\r\n"
"  ShortDescription VARCHAR(4096) NOT NULL,\r\n"
"  SKU VARCHAR(50) NOT NULL,\r\n"
"  Price DECIMAL(13,4) NOT NULL,\r\n"
"  TaxStatus VARCHAR(50) NOT NULL,\r\n"
"  TaxClass VARCHAR(50) NOT NULL,\r\n"
"  RegularPrice DECIMAL(13,4) NOT NULL,\r\n"
"  SalePrice DECIMAL(13,4) NOT NULL,\r\n"
"  ManageStock BOOLEAN NOT NULL,\r\n"
"  StockQuantity DECIMAL(13,4) NOT NULL,\r\n"
"  StockStatus VARCHAR(50) NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE woosettings (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  WebsiteURL varchar(200) NOT NULL,\r\n"
"  KlantSleutel varchar(200) NOT NULL,\r\n"
"  KlantGeheim varchar(200) NOT NULL,\r\n"
"  IsShowWooErrors BOOLEAN NOT NULL,\r\n"
"  IsAccountVerified BOOLEAN NOT NULL,\r\n"
"  IsWooDashboardPricesInclusiefBTW BOOLEAN NOT NULL,\r\n"
"  IsSkipImportExistingPostcode BOOLEAN NOT NULL,\r\n"
"  IsSkipImportExistingProductcode BOOLEAN NOT NULL\r\n"
");\n"
"\n"
"CREATE TABLE wootaxrates (\r\n"
"  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
"  WooTaxRateID INTEGER NOT NULL,\r\n"
"  TaxName VARCHAR(50) NOT NULL,\r\n"
"  Country VARCHAR(50) NOT NULL,\r\n"
"  Rate DECIMAL(13,4) NOT NULL,\r\n"
"  RateOrder INTEGER NOT NULL,\r\n"
"  TaxClass VARCHAR(50) NOT NULL\r\n"
");\n"
"\n"
"CREATE INDEX attachments_klantid ON attachments (KlantID);\n"
"CREATE INDEX calender_calres ON calender (CalenderResourceID);\n"
"CREATE INDEX calender_cardtype ON calender (CardType);\n"
"CREATE INDEX calender_finish ON calender (Finish);\n"
"CREATE INDEX calender_start ON calender (Start);\n"
"CREATE INDEX camtentries_iban ON camtentries (IBAN);\n"
"CREATE INDEX camtentries_mid ON camtentries (MasterID);\n"
"CREATE INDEX camtentries_paymid ON camtentries (PaymentMasterID);\n"
"CREATE INDEX camtentries_refstr ON camtentries (ReferenceStr);\n"
"CREATE INDEX camtentries_rglstat ON camtentries (RegelStatus);\n"
"CREATE INDEX camtibanignore_iban ON camtibanignore (IBAN);\n"
"CREATE INDEX cardactionlog_category ON cardactionlog (Category);\n"
"CREATE INDEX cardactionlog_eventdate ON cardactionlog (EventDate);\n"
"CREATE INDEX cardactionlog_masterid ON cardactionlog (MasterID);\n"
"CREATE INDEX cardlines_btwcode ON cardlines (BtwCode);\n"
"CREATE INDEX cardlines_cardshandle ON cardlines (CardsHandle);\n"
"CREATE INDEX cardlines_productid ON cardlines (ProductID);\n"
"CREATE INDEX cardlog_cardshandle ON cardlog (CardsHandle);\n"
"CREATE INDEX cardlog_eventdate ON cardlog (EventDate);\n"
"CREATE INDEX cardpayments_bedragvoldaanvia ON cardpayments (BedragVoldaanVia);\n"
"CREATE INDEX cardpayments_cardshandle ON cardpayments (CardsHandle);\n"
"CREATE INDEX cardpayments_category ON cardlog (Category);\n"
"CREATE INDEX cardpayments_creditmasterid ON cardpayments (CreditMasterID);\n"
"CREATE INDEX cardpayments_datumvoldaan ON cardpayments (DatumVoldaan);\n"
"CREATE INDEX cardplanning_cardshandle ON cardplanning (CardsHandle);\n"
"CREATE INDEX cards_calenderresourceid ON cards (CalenderResourceID);\n"
"CREATE INDEX cards_carddatum ON cards (CardDatum);\n"
"CREATE INDEX cards_cardid ON cards (CardID);\n"
"CREATE INDEX cards_cardtype ON cards (CardType);\n"
"CREATE INDEX cards_datumbetaald ON cards (DatumBetaald);\n"
"CREATE INDEX cards_klantid ON cards (KlantID);\n"
"CREATE INDEX cards_landid ON cards (LandID);\n"
"CREATE INDEX cards_masterid ON cards (MasterID);\n"
"CREATE INDEX cards_originalmasterid ON cards (OriginalMasterID);\n"
"CREATE INDEX cards_projid ON cards (ProjectID);\n"
"CREATE INDEX cards_status ON cards (CardStatus);\n"
"CREATE INDEX cards_voorschotnota ON cards (IsVoorschotNota);\n"
"CREATE INDEX cards_wid ON cards (WooOrderID);\n"
"CREATE INDEX cardsbijlagen_cardshandle ON cardsbijlagen (CardsHandle);\n"
"CREATE INDEX cardsblobs_cardshandle ON cardsblobs (CardsHandle);\n"
"CREATE INDEX cardsmollie_cardshandle ON cardsmollie (CardsHandle);\n"
"CREATE INDEX cardsmollie_mollieid ON cardsmollie (MollieID);\n"
"CREATE INDEX cardsmollie_status ON cardsmollie (Status);\n"
"CREATE INDEX cardstermijnen_cardshandle ON cardstermijnen (CardsHandle);\n"
"CREATE INDEX emaillog_eventdate ON emaillog (EventDate);\n"
"CREATE INDEX emaillog_masterid ON emaillog (MasterID);\n"
"CREATE INDEX idx_cardsbtwcode_code ON cardsbtwcode (BtwCode);\n"
"CREATE INDEX idx_cardsbtwcode_code_ch_prc ON cardsbtwcode (CardsHandle, BtwPercentage);\n"
"CREATE INDEX idx_cardsbtwcode_handle ON cardsbtwcode (CardsHandle);\n"
"CREATE INDEX klantemail_klantid ON klantemail (KlantID);\n"
"CREATE INDEX klanten_visibiltyfltr ON klanten (VisibilityFilter);\n"
"CREATE INDEX klanten_woocid ON klanten (WooCustomerID);\n"
"CREATE INDEX klantloca_klantid ON klantlocaties (KlantID);\n"
"CREATE INDEX klantloccontact_kid ON klantlocatiecontact (KlantID);\n"
"CREATE INDEX klantloccontacten_klcid ON klantlocatiecontacten (KlantLocatieContactID);\n"
"CREATE INDEX klantloccontacten_lid ON klantlocatiecontacten (LocatieID);\n"
"CREATE INDEX kostenplaats_code ON kostenplaats (code);\n"
"CREATE INDEX offerteakkoord_masterid ON offerteakkoord (MasterID);\n"
"CREATE INDEX offerteakkoord_status ON offerteakkoord (Status);\n"
"CREATE UNIQUE INDEX offerteakkoord_token ON offerteakkoord (Token);\n"
"CREATE INDEX paymentlines_btwpercent ON paymentlines (EenheidsBtwPercentage);\n"
"CREATE INDEX paymentlines_paymenthandle ON paymentlines (PaymentHandle);\n"
"CREATE INDEX payments_masterid ON payments (PaymentMasterID);\n"
"CREATE INDEX paymentsbijl_paymenthandle ON paymentsbijlagen (PaymentHandle);\n"
"CREATE INDEX peppolcards_invoiceid ON peppolcards (InvoiceID);\n"
"CREATE INDEX peppolcards_masterdid ON peppolcards (MasterID);\n"
"CREATE INDEX peppolinbox_companyid ON peppolinbox (CompanyID);\n"
"CREATE UNIQUE INDEX peppolinbox_messageid ON peppolinbox (MessageID);\n"
"CREATE INDEX peppolinvoices_invid ON peppolinvoices (InvoiceID);\n"
"CREATE INDEX postcodecache_postcode ON postcodecache (PostCode);\n"
"CREATE INDEX productbucketlines_idx ON productbucketlines (BucketID);\n"
"CREATE INDEX producten_productcode ON producten (ProductCode);\n"
"CREATE INDEX producten_visibility ON producten (VisibilityFilter);\n"
"CREATE INDEX producten_woopid ON producten (WooProductID);\n"
"CREATE INDEX productimages_pid ON productimages (ProductID);\n"
"CREATE INDEX productimages_pii ON productimages (ProductImageIndex);\n"
"CREATE INDEX urenritten_masterid ON urenritten (MasterID);\n"
"CREATE INDEX urenrittendatestart_idx ON urenritten (DateStart);\n"
"CREATE INDEX woocustomers_woocid ON woocustomers (WooCustomerID);\n"
"CREATE INDEX wooorderfees_wooid ON wooorderfees (WooOrderID);\n"
"CREATE INDEX wooorderlines_wooid ON wooorderlines (WooOrderID);\n"
"CREATE INDEX wooorders_datecreated ON wooorders (DateCreated);\n"
"CREATE INDEX wooorders_datepaid ON wooorders (DatePaid);\n"
"CREATE INDEX wooorders_statusveldorix ON wooorders (StatusVELDORIX);\n"
"CREATE INDEX wooorders_statuswoo ON wooorders (StatusWOOCOMMERCE);\n"
"CREATE INDEX wooorders_total ON wooorders (Total);\n"
"CREATE INDEX wooorders_wooid ON wooorders (WooOrderID);\n"
"CREATE INDEX wooproducts_wpid ON wooproducts (WooProductID);\n"
;

// One object per table: kolommen names the columns, rijen holds rows with their values in that
// order, sleutel is the key column or null, and soort selects the handling. With "vast" the listed
// rows are deleted by key and inserted again, with "aanvullen" they go in through INSERT OR
// IGNORE, and with "als_leeg" they are meant for an empty table. The raw literal passes
// backslashes on untouched, so JSON does the unescaping: the pattern for Nederland is written
// 06\\d{8} here and becomes 06\d{8}. Table names must be in lower case, because they are looked up
// among lowered names.
constexpr std::string_view VASTE_TABELLEN = R"json({"btw":{"kolommen":["BtwPercentage","IsDefault"],"rijen":[[0,0],
[6,0],
[7,0],
[9,0],
[12,0],
[19,0],
[21,1]],"sleutel":null,"soort":"als_leeg"},"cardlogtypes":{"kolommen":["Category","CardTypeText"],"rijen":[[0,""],
[1,"Herinnerd"],
[2,"Aangemaand"],
[3,"Ingebrekegesteld"],
[4,"Document opgeslagen"],
[5,"Document geprint"],
[6,"PDF"],
[7,"Email"],
[8,"Aanmaak"],
[9,"Aanmaak betaallink"],
[10,"Document gekopieerd"],
[11,"PEPPOL - aangeboden"],
[12,"Offerte - online akkoord"]],"sleutel":"Category","soort":"vast"},"cardpaymentmethods":{"kolommen":["UniquePK","PaymentMethod","IsDefault"],"rijen":[[1,"Pin",0],
[2,"Bank",1],
[3,"Kas",0],
[4,"",0]],"sleutel":null,"soort":"als_leeg"},"cardplanninginterval":{"kolommen":["IngeplandInterval","IntervalText"],"rijen":[[-1,""],
[0,"Jaarlijks"],
[1,"Halfjaarlijks"],
[2,"Driejaarlijks"],
[3,"Per kwartaal"],
[4,"Tweemaandelijks"],
[5,"Maandelijks"],
[6,"Iedere 4 weken"],
[7,"Iedere 2 weken"],
[8,"Wekeliijks"]],"sleutel":"IngeplandInterval","soort":"vast"},"cardstatus":{"kolommen":["CardStatus","StatusText"],"rijen":[[-1,""],
[0,"Open"],
[1,"Betaald"],
[2,"Aangeboden"],
[3,"Gefactureerd"],
[4,"Gecrediteerd"],
[5,"Ingepland"],
[6,"Geweigerd"],
[7,"Geaccepteerd"],
[8,"Concept"],
[9,"Aanbetaald"],
[10,"Herinnerd"],
[11,"Aangemaand"],
[12,"In gebreke gesteld"],
[13,"Herinnering nodig"],
[14,"Naar factuur"],
[15,"Naar orderbevestiging"],
[16,"Afgesloten"],
[17,"Niet inbaar"]],"sleutel":"CardStatus","soort":"vast"},"cardtypes":{"kolommen":["CardType","CardTypeText"],"rijen":[[0,"Factuur"],
[1,"Offerte"],
[2,"Creditfactuur"],
[3,"Concept"],
[4,"Orderbevestiging"]],"sleutel":"CardType","soort":"vast"},"colorsettings":{"kolommen":["ColorID","Color"],"rijen":[[0,"$00F7E1CC"],
[1,"$0080FFFF"],
[2,"$00DFBFFF"],
[6,"clDarkorange"],
[3,"$0000D900"],
[4,"$00F4E68E"],
[5,"$00D0FEC2"],
[7,"$00D3F3FE"],
[8,"clFuchsia"],
[9,"clOlive"],
[10,"$000909FF"],
[11,"clDarkorange"]],"sleutel":null,"soort":"als_leeg"},"eenheden":{"kolommen":["Eenheid"],"rijen":[["blik"],
["centimeter"],
["dag"],
["doos"],
["dozijn"],
["emmer"],
["jaar"],
["kg"],
["kilo"],
["kwartaal"],
["liter"],
["m2"],
["m3"],
["maand"],
["Meter"],
["pak"],
["pakket"],
["pallet"],
["periode"],
["rol"],
["stuk"],
["unit"],
["uur"],
["vat"],
["week"],
["zak"]],"sleutel":null,"soort":"als_leeg"},"kostenplaats":{"kolommen":["KostenPlaatsID","Code","Omschrijving","ConcatKostenPlaats","IsSystemField"],"rijen":[[1,"0","Geen","0 - Geen",1],
[2,"1000","Telefoon","1000 - Telefoon",0],
[3,"1050","Verzekering","1050 - Verzekering",0],
[4,"1100","Kantoormateriaal","1100 - Kantoormateriaal",0],
[5,"1150","Drukwerk","1150 - Drukwerk",0],
[6,"1200","Onderhoud","1200 - Onderhoud",0]],"sleutel":null,"soort":"als_leeg"},"landen":{"kolommen":["ID","Landnaam","CountryLetterCode","MobileCountryCode","MobileNumberRegEx","FlagImageIndex","IsLandEU"],"rijen":[[1,"Afghanistan","","","",-1,0],
[2,"Albanië","","","",-1,0],
[3,"Algerije","","","",-1,0],
[4,"Amerikaanse Overzeese eilanden","","","",-1,0],
[5,"Andorra","","","",-1,0],
[6,"Angola","","","",-1,0],
[7,"Anguilla","","","",-1,0],
[8,"Antartica","","","",-1,0],
[9,"Antigua","","","",-1,0],
[10,"Argentinië","","","",-1,0],
[11,"Armenië","","","",-1,0],
[12,"Aruba","AW","","",-1,0],
[13,"Australië","","","",-1,0],
[14,"Azerbeidzjan","","","",-1,0],
[15,"Bahrein","","","",-1,0],
[16,"Bangladesh","","","",-1,0],
[17,"Barbados","","","",-1,0],
[18,"België","BE","32","04\\d{8}",0,1],
[19,"Belize","","","",-1,0],
[20,"Benin","","","",-1,0],
[21,"Bermuda","","","",-1,0],
[22,"Bhutan","","","",-1,0],
[23,"Bolivia","","","",-1,0],
[24,"Bosnië-Herzegovina","","","",-1,0],
[25,"Botswana","","","",-1,0],
[26,"Bouvet","","","",-1,0],
[27,"Brazilië","","","",-1,0],
[29,"Brunei","","","",-1,0],
[30,"Bulgarije","BG","","",-1,1],
[31,"Burkina Faso","","","",-1,0],
[32,"Burundi","","","",-1,0],
[33,"Cambodja","","","",-1,0],
[34,"Canada","","","",-1,0],
[35,"Centraal-Afrikaanse Republiek","","","",-1,0],
[36,"Chili","","","",-1,0],
[37,"China","","","",-1,0],
[38,"Colombia","","","",-1,0],
[39,"Comoren","","","",-1,0],
[40,"Congo","","","",-1,0],
[42,"Cookeiland","","","",-1,0],
[43,"Costa Rica","","","",-1,0],
[44,"Cuba","","","",-1,0],
[239,"Curaçao","CW","","",-1,0],
[45,"Cyprus","CY","","",-1,1],
[238,"De Bahamas","","","",-1,0],
[46,"Denemarken","DK","","",-1,1],
[47,"Djibouti","","","",-1,0],
[48,"Dominica","","","",-1,0],
[49,"Dominicaanse Republiek","","","",-1,0],
[50,"Duitsland","DE","49","0\\d{9,10}",1,1],
[51,"Ecuador","","","",-1,0],
[52,"Egypte","","","",-1,0],
[53,"El Salvador","","","",-1,0],
[54,"Equatoriaal Guinee","","","",-1,0],
[55,"Eritrea","","","",-1,0],
[56,"Estland","EE","","",-1,1],
[57,"Ethiopië","","","",-1,0],
[58,"Faeröer","","","",-1,0],
[59,"Falklandeilanden","","","",-1,0],
[60,"Fiji","","","",-1,0],
[61,"Filipijnen","","","",-1,0],
[62,"Finland","FI","","",-1,1],
[63,"Frankrijk","FR","","",-1,1],
[64,"Frans-Guyana","","","",-1,0],
[65,"Frans-Polynesië","","","",-1,0],
[67,"Gabon","","","",-1,0],
[68,"Gambia","","","",-1,0],
[69,"Georgië","","","",-1,0],
[70,"Ghana","","","",-1,0],
[71,"Gibraltar","","","",-1,0],
[72,"Grenada","","","",-1,0],
[73,"Griekenland","GR","","",-1,1],
[74,"Groenland","","","",-1,0],
[75,"Guadeloupe","","","",-1,0],
[77,"Guatemala","","","",-1,0],
[244,"Guernsey","","","",-1,0],
[79,"Guinee","","","",-1,0],
[78,"Guinee-Bissau","","","",-1,0],
[80,"Guyana","","","",-1,0],
[81,"Haïti","","","",-1,0],
[83,"Honduras","","","",-1,0],
[84,"Hongarije","HU","","",-1,1],
[85,"Hongkong","","","",-1,0],
[86,"Ierland","IE","","",-1,1],
[87,"Ijsland","","","",-1,0],
[88,"India","","","",-1,0],
[89,"Indonesië","","","",-1,0],
[90,"Irak","","","",-1,0],
[91,"Iran","","","",-1,0],
[92,"Israël","","","",-1,0],
[93,"Italië","IT","","",-1,1],
[94,"Ivoorkust","","","",-1,0],
[95,"Jamaica","","","",-1,0],
[96,"Japan","","","",-1,0],
[97,"Jemen","","","",-1,0],
[243,"Jersey","","","",-1,0],
[98,"Joegoslavië","","","",-1,0],
[99,"Jordanië","","","",-1,0],
[101,"Kaapverdië","","","",-1,0],
[102,"Kameroen","","","",-1,0],
[103,"Kazachstan","","","",-1,0],
[104,"Kenia","","","",-1,0],
[106,"Kirgizië","","","",-1,0],
[107,"Kiribati","","","",-1,0],
[108,"Koeweit","","","",-1,0],
[110,"Kroatië","HR","","",-1,1],
[111,"Laos","","","",-1,0],
[112,"Lesotho","","","",-1,0],
[113,"Letland","LV","","",-1,1],
[114,"Libanon","","","",-1,0],
[115,"Liberia","","","",-1,0],
[116,"Libië","","","",-1,0],
[117,"Liechtenstein","","","",-1,0],
[118,"Litouwen","LT","","",-1,1],
[119,"Luxemburg","LU","","",-1,1],
[120,"Maagdeneilanden (UK)","","","",-1,0],
[121,"Maagdeneilanden (VS)","","","",-1,0],
[122,"Macau","","","",-1,0],
[123,"Macedonië","","","",-1,0],
[124,"Madagaskar","","","",-1,0],
[125,"Malawi","","","",-1,0],
[126,"Malediven","","","",-1,0],
[127,"Maleisië","","","",-1,0],
[128,"Mali","","","",-1,0],
[129,"Malta","MT","","",-1,1],
[130,"Marokko","","","",-1,0],
[131,"Marshalleilanden","","","",-1,0],
[132,"Martinique","","","",-1,0],
[133,"Mauretanië","","","",-1,0],
[134,"Mauritius","","","",-1,0],
[135,"Mayotte","","","",-1,0],
[136,"Mexico","","","",-1,0],
[137,"Micronesië","","","",-1,0],
[138,"Moldavië","","","",-1,0],
[139,"Monaco","","","",-1,0],
[140,"Mongolië","","","",-1,0],
[141,"Monsterrat","","","",-1,0],
[242,"Montenegro","","","",-1,0],
[142,"Mozambique","","","",-1,0],
[143,"Myanmar","","","",-1,0],
[144,"Namibië","","","",-1,0],
[145,"Nauru","","","",-1,0],
[146,"Nederland","NL","31","06\\d{8}",2,1],
[147,"Nederlandse Antillen","","","",-1,0],
[148,"Nepal","","","",-1,0],
[149,"Nicaragua","","","",-1,0],
[150,"Nieuw-Caledonië","","","",-1,0],
[151,"Nieuw-Zeeland","","","",-1,0],
[152,"Niger","","","",-1,0],
[153,"Nigeria","","","",-1,0],
[154,"Niue","","","",-1,0],
[155,"Noord-Korea","","","",-1,0],
[156,"Noordelijke Mariana-eilanden","","","",-1,0],
[157,"Noorwegen","","","",-1,0],
[158,"Norkfolkeiland","","","",-1,0],
[159,"Oekraïne","","","",-1,0],
[160,"Oezbekistan","","","",-1,0],
[161,"Oman","","","",-1,0],
[163,"Oostenrijk","AT","","",-1,1],
[164,"Pakistan","","","",-1,0],
[166,"Panama","","","",-1,0],
[167,"Papoea Nieuw-Guinea","","","",-1,0],
[168,"Paraguay","","","",-1,0],
[169,"Peru","","","",-1,0],
[171,"Polen","PL","","",-1,1],
[172,"Portugal","PT","","",-1,1],
[173,"Puerto Rico","","","",-1,0],
[174,"Qatar","","","",-1,0],
[175,"Reunion","","","",-1,0],
[176,"Roemenië","RO","","",-1,1],
[177,"Rusland","","","",-1,0],
[178,"Rwanda","","","",-1,0],
[179,"Samoa","","","",-1,0],
[181,"San Marino","","","",-1,0],
[182,"Sao Tomé en Principe","","","",-1,0],
[183,"Saudi-Arabië","","","",-1,0],
[184,"Senegal","","","",-1,0],
[241,"Servië","","","",-1,0],
[185,"Seychellen","","","",-1,0],
[186,"Sierra Leone","","","",-1,0],
[187,"Singapore","","","",-1,0],
[240,"Sint Maarten","","","",-1,0],
[188,"Slovenië","SI","","",-1,1],
[189,"Slowakije","SK","","",-1,1],
[190,"Solomoneilanden","","","",-1,0],
[191,"Somalië","","","",-1,0],
[192,"Spanje","SP","","",-1,1],
[193,"Sri Lanka","","","",-1,0],
[194,"St. Helena","","","",-1,0],
[195,"St. Kitts","","","",-1,0],
[196,"St. Lucia","","","",-1,0],
[197,"St. Pierre","","","",-1,0],
[198,"St. Vincent","","","",-1,0],
[199,"Sudan","","","",-1,0],
[200,"Suriname","","","",-1,0],
[202,"Swaziland","","","",-1,0],
[203,"Syrië","","","",-1,0],
[204,"Tadzjikistan","","","",-1,0],
[205,"Taiwan","","","",-1,0],
[206,"Tanzania","","","",-1,0],
[207,"Thailand","","","",-1,0],
[208,"Togo","","","",-1,0],
[210,"Tonga","","","",-1,0],
[211,"Trinidad en Tobago","","","",-1,0],
[212,"Tsjaad","","","",-1,0],
[213,"Tsjechië","CZ","","",-1,1],
[214,"Tunesië","","","",-1,0],
[215,"Turkije","","","",-1,0],
[216,"Turkmenistan","","","",-1,0],
[218,"Tuvalu","","","",-1,0],
[219,"Uganda","","","",-1,0],
[220,"Uruguay","","","",-1,0],
[222,"Vaticaanstad","","","",-1,0],
[223,"Venezuela","","","",-1,0],
[224,"Verenigd Koninkrijk","","","",-1,0],
[225,"Verenigde Arabische Emiraten","","","",-1,0],
[226,"Verenigde Staten","US","","",-1,0],
[227,"Vietnam","","","",-1,0],
[229,"West-Sahara","","","",-1,0],
[230,"Wit-Rusland","","","",-1,0],
[231,"Zambia","","","",-1,0],
[232,"Zimbabwe","","","",-1,0],
[233,"Zuid-Afrika","","","",-1,0],
[235,"Zuid-Korea","","","",-1,0],
[236,"Zweden","SE","","",-1,1],
[237,"Zwitserland","","","",-1,0],
[245,"Bonaire, Saba en St.Eustatius","","","",-1,0],
[0,"","","","",-1,0]],"sleutel":"ID","soort":"vast"},"menuitems":{"kolommen":["MenuItemID","IsVisible"],"rijen":[[0,1],
[1,1],
[2,1],
[3,1],
[15,0],
[4,1],
[5,1],
[6,1],
[7,1],
[18,1],
[8,1],
[9,1],
[10,1],
[16,0],
[11,1],
[19,0],
[12,1],
[13,1],
[17,0],
[14,1]],"sleutel":"MenuItemID","soort":"aanvullen"},"paymentstatus":{"kolommen":["UniquePK","PaymentStatus","StatusText"],"rijen":[[1,0,"Open"],
[2,1,"Betaald"]],"sleutel":"PaymentStatus","soort":"vast"},"peppolcodes":{"kolommen":["UniquePK","SchemeID","SchemeCODE","SchemeNAME","Country","IsDefault"],"rijen":[[1,"9910","HU:VAT","Hungary VAT number","HU",1],
[2,"9914","AT:VAT","Österreichische Umsatzsteuer-Identifikationsnummer","AT",1],
[3,"9920","ES:VAT","Agencia Española de Administración Tributaria","ES",1],
[4,"9922","AD:VAT","Andorra VAT number","AD",1],
[5,"9923","AL:VAT","Albania VAT number","AL",1],
[6,"9924","BA:VAT","Bosnia and Herzegovina VAT number","BA",1],
[7,"9925","BE:VAT","Belgisch BTW nummer","BE",1],
[8,"9926","BG:VAT","Bulgaria VAT number","BG",1],
[9,"9927","CH:VAT","Switzerland VAT number","CH",1],
[10,"9928","CY:VAT","Cyprus VAT number","CY",1],
[11,"9929","CZ:VAT","Czech Republic VAT number","CZ",1],
[12,"9930","DE:VAT","Germany VAT number","DE",1],
[13,"9931","EE:VAT","Estonia VAT number","EE",1],
[14,"9932","GB:VAT","United Kingdom VAT number","GB",1],
[15,"9933","GR:VAT","Greece VAT number","GR",1],
[16,"9934","HR:VAT","Croatia VAT number","HR",1],
[17,"9935","IE:VAT","Ireland VAT number","IE",1],
[18,"9936","LI:VAT","Liechtenstein VAT number","LI",1],
[19,"9937","LT:VAT","Lithuania VAT number","LT",1],
[20,"9938","LU:VAT","Luxemburg VAT number","LU",1],
[21,"9939","LV:VAT","Latvia VAT number","LV",1],
[22,"9940","MC:VAT","Monaco VAT number","MC",1],
[23,"9941","ME:VAT","Montenegro VAT number","ME",1],
[24,"9942","MK:VAT","Macedonia, the former Yugoslav Republic of VAT number","MK",1],
[25,"9943","MT:VAT","Malta VAT number","MT",1],
[26,"9944","NL:VAT","Nederlands BTW nummer","NL",1],
[27,"9945","PL:VAT","Poland VAT number","PL",1],
[28,"9946","PT:VAT","Portugal VAT number","PT",1],
[29,"9947","RO:VAT","Romania VAT number","RO",1],
[30,"9948","RS:VAT","Serbia VAT number","RS",1],
[31,"9949","SI:VAT","Slovenia VAT number","SI",1],
[32,"9950","SK:VAT","Slovakia VAT number","SK",1],
[33,"9951","SM:VAT","San Marino VAT number","SM",1],
[34,"9952","TR:VAT","Turkey VAT number","TR",1],
[35,"9953","VA:VAT","Holy See (Vatican City State) VAT number","VA",1],
[36,"9957","FR:VAT","French VAT number","FR",1]],"sleutel":"SchemeID","soort":"vast"},"reportuserlanguage":{"kolommen":["ID","Language"],"rijen":[[1,"Nederlands"],
[2,"Engels"],
[3,"Duits"]],"sleutel":null,"soort":"als_leeg"},"urenrittentarieven":{"kolommen":["UniquePK","UurTarief","KilometerTarief"],"rijen":[[1,65,0.23]],"sleutel":null,"soort":"als_leeg"},"valuta":{"kolommen":["ShortDescription","FullDescription","ValutaSymbol","ValutaKoers","IsDefault","LanguageID"],"rijen":[["USD","Amerikaanse dollar","$",1.0598,0,1],
["AUD","Australische dollar","$",0.94,0,1],
["BRL","Braziliaanse real","R$",3.302,0,1],
["BGN","Bulgaarse lev","лв",1.9564,0,1],
["CAD","Canadese dollar","$",1.4197,0,1],
["CNY","Chinese yuan","¥",7.3107,0,1],
["DKK","Deense kroon","kr",7.4337,0,1],
["EUR","Euro","€",1,1,1],
["PHP","Filipijnse peso","₱",53.353,0,1],
["HKD","Hong Kong dollar","$",8.228,0,1],
["HUF","Hongaarse forint","Ft",309.02,0,1],
["INR","Indiase rupee","INR",70.758,0,1],
["IDR","Indonesische rupiah","Rp",14103.9507,0,1],
["ILS","Israelische nieuwe shekel","₪",3.9162,0,1],
["JPY","Japanse yen","¥",120.614,0,1],
["HRK","Kroatische kuna","Hrk",7.4175,0,1],
["LVL","Letse lats","Lvl",1,0,1],
["LTL","Lithuanian litas","Ltl",1,0,1],
["MYR","Maleisische ringgit","MR",4.6946,0,1],
["MXN","Mexicaanse peso","$",20.7203,0,1],
["NZD","Nieuw-Zeelandse dollar","$",1.5092,0,1],
["NOK","Noorse kroon","kr",8.9452,0,1],
["GBP","Pond sterling","£",0.8638,0,1],
["PLN","Poolse zloty","zł",4.3038,0,1],
["RON","Roemeense leu nieuwe","lei",4.5288,0,1],
["RUB","Russische roebel","₽",61.8807,0,1],
["SGD","Singapore dollar","$",1.4954,0,1],
["THB","Thaise baht","฿",37.145,0,1],
["CZK","Tsjechische kroon","Kč",27.027,0,1],
["TRY","Turkse lira","₺",3.94,0,1],
["ZAR","Zuid-Afrikaanse rand","R",13.8185,0,1],
["KRW","Zuid-Koreaanse won","₩",1227.5,0,1],
["SEK","Zweedse kroon","kr",9.5334,0,1],
["CHF","Zwitserse frank","chf",1.0694,0,1],
["SRD","Surinaamse dollar","SRD",8.14,0,1]],"sleutel":null,"soort":"als_leeg"},"verzekeraars":{"kolommen":["UniquePK","VerzekeraarNaam"],"rijen":[[1,"AEGON"],
[2,"VGZ"],
[3,"Aegis"],
[4,"De Amsersfoortse"],
[5,"Anderzorg Zorgverzekeraar"],
[6,"Avero"],
[7,"Azivo"],
[8,"Goudse"],
[9,"CZ"],
[10,"Delta Lloyd"],
[11,"DSW"],
[12,"DVZ Verzekeringen"],
[13,"FBTO"],
[14,"Fortis ASR"],
[15,"Friesland Zorgverzekeraar"],
[16,"Groene Land"],
[17,"Interpolis"],
[18,"IZA"],
[19,"IZZ"],
[20,"Menzis"],
[21,"OHRA"],
[22,"Unive"],
[23,"VVAA"],
[24,"Zilveren Kruis"],
[25,""]],"sleutel":null,"soort":"als_leeg"}})json";

}  // namespace

// The script begins with a version line in an SQL comment, then creates the tables and last the
// indexes, which need their tables. Its CREATE statements have no IF NOT EXISTS, so it fails on a
// database where one of these names is taken. aantekeningen refers to klanten long before klanten
// is created; SQLite accepts this, as it does not look for the parent table at CREATE time. Sizes
// such as varchar(20) or decimal(13,4) only steer the column's affinity, and SQLite does not
// enforce them. The view points at static storage, so it stays valid while the program runs.
std::string_view basisstructuur_sql() { return BASISSTRUCTUUR; }

// Gives the unparsed text, so a caller that wants the rows must parse it as
// vaste_tabellen_toepassen does. It is a view of static storage: nothing is copied and nothing has
// to be freed. When editing the rows, keep one default per choice list: in btw, cardpaymentmethods
// and valuta a single row has IsDefault 1 (21, Bank and EUR). peppolcodes is different, there each
// row has 1.
std::string_view vaste_tabellen_json() { return VASTE_TABELLEN; }

// The caller has two things to check: the Uitkomst itself, which fails when the table list can't
// be read or an INSERT or DELETE can't be prepared, and the list inside it, where an empty list
// means that no attempted insert was refused. No transaction is opened here. Work done before a
// failure therefore stays in the database unless the caller has wrapped the call in a transaction
// and rolls it back.
Uitkomst<std::vector<std::string>> vaste_tabellen_toepassen(Db& db) {
    // Receives at most one text per table, because invoegen runs at most once for a table and
    // stops at its first refused row. The texts collected so far are not passed on when a later
    // step returns fout; the caller then gets just that one error.
    std::vector<std::string> fouten;
    // The text is parsed again on each call. Broken JSON makes parse throw instead of returning a
    // failed Uitkomst, so a typing error in the literal shows up the first time this function
    // runs, not when it is compiled. The names with accents and the currency symbols have to
    // arrive as UTF-8, since the parser rejects invalid byte sequences. data must live until the
    // end of the function, because the loop below keeps references into it.
    Json data = Json::parse(VASTE_TABELLEN);

    // Read once before the loop instead of asking per table. That is enough, as the loop runs just
    // SELECT, DELETE and INSERT statements and so never adds or removes a table.
    std::set<std::string> aanwezig;
    {
        // lower() makes the lookup independent of how the database spells a name: a table created
        // as BTW is found under the key "btw". The SQL built later can use the key's spelling too,
        // since SQLite treats table names without regard to case. The filter on type leaves out
        // views and indexes, so a view that carries one of the names counts as absent and is
        // skipped.
        auto s = db.prepare("SELECT lower(name) FROM sqlite_master WHERE type = 'table'");
        // Without the list it is unknown which tables may be filled, so this ends the call before
        // a row has been changed.
        if (!s) return fout(s.error());
        // The loop has three ways out of a step: an error leaves the function, the end of the rows
        // leaves the loop, and a row adds one name.
        for (;;) {
            auto r = s->stap();
            // This test has to come before *r is read: the value exists only when the step
            // succeeded. An error halfway through the names also ends the call, because a partial
            // set would make existing tables look absent and they would be skipped without a word.
            if (!r) return fout(r.error());
            // A successful step that holds false means there are no more rows. On a database
            // without tables this happens at the first step; the set stays empty, each entry is
            // skipped, and the function returns an empty list.
            if (!*r) break;
            // Result columns count from 0, unlike the parameters of a statement, which count from
            // 1. The set may also get names that have no entry in the JSON, which does no harm
            // because it is only asked about the entries' own names.
            aanwezig.insert(s->tekst(0));
        }
    }

    // As BASISSTRUCTUUR defines them, none of these tables has a foreign key and none is the
    // parent of one. The order in which they are handled therefore does not matter, and the
    // deletes below can't reach rows of other tables. A new REFERENCES with ON DELETE CASCADE to,
    // say, landen would change that: with foreign keys switched on, replacing a country's row
    // would take its child rows along.
    for (const auto& [tabel, def] : data.items()) {
        // An absent table is not an error and gives no message, so a database without peppolcodes
        // still gets the other rows. Without this test the count below would fail first, and then
        // the INSERT could not be prepared, which would end the call and leave the remaining
        // tables untouched.
        if (!aanwezig.contains(tabel)) continue;
        // A reference into data, not a copy. The order of the names is the contract for the rows:
        // value i of a row belongs to column i. For paymentstatus that makes [2,1,"Betaald"]
        // UniquePK 2, PaymentStatus 1 and StatusText Betaald. Moving a name here without moving
        // the values puts them in the wrong column, and SQLite's loose typing will often accept
        // that.
        const Json& kolommen = def["kolommen"];
        // The rows are inserted in the order of this array, which is not always the order of the
        // ids. In menuitems 15 stands between 3 and 4, and in landen 239 (Curaçao) stands between
        // 44 and 45. In the base structure these ids are ordinary columns, so the hidden rowids
        // follow the array and code that needs a certain order has to ask for it with ORDER BY.
        const Json& rijen = def["rijen"];
        // A value that isn't a string becomes the empty text, which equals none of the three kinds
        // tested below. Such an entry leaves its table as it is, and so does an entry with a
        // misspelled kind; neither adds a message to fouten. After adding an entry, check that its
        // rows really arrive.
        std::string soort = def["soort"].is_string() ? def["soort"].get<std::string>() : "";
        // Keeps "no key" apart from a key name. The branches for "vast" and "aanvullen" ask for a
        // value here, so an entry of one of those kinds with a null key matches no branch and
        // changes nothing.
        std::optional<std::string> sleutel;
        // JSON null isn't a string, so it leaves the optional empty. That is the case for the
        // "als_leeg" entries, which are judged by whether the table has rows and not by a key.
        if (def["sleutel"].is_string()) sleutel = def["sleutel"].get<std::string>();

        // Two flags give three outcomes: the table is empty, it has rows, or the count could not
        // be read. The values are needed by the "als_leeg" branch, which treats the first and the
        // last outcome alike. They are set before any row of this table is deleted or inserted, so
        // they describe the table as the call found it.
        bool leeg = false, leeg_mislukt = false;
        {
            // The comparison is done in SQL, so the single result is 1 for an empty table and 0
            // for one with rows. A table name can't be bound as a parameter and has to be part of
            // the text, which is why it goes through sql_naam_quoten.
            auto s = db.prepare("SELECT COUNT(*) = 0 FROM " + sql_naam_quoten(tabel));
            // Unlike the other prepare failures this one does not end the call. The error text is
            // dropped and just the flag is kept; what the caller hears depends on the INSERT that
            // may follow.
            if (!s) {
                leeg_mislukt = true;
            } else {
                // One step is enough, because an aggregate without GROUP BY gives exactly one row,
                // also for an empty table.
                auto r = s->stap();
                // Covers both a failed step and a step without a row. The order of the two tests
                // matters: *r may be read only after r has proved to be a success. In both cases
                // leeg stays false, so leeg_mislukt alone tells that the false is not a real
                // answer.
                if (!r || !*r) leeg_mislukt = true;
                else leeg = s->geheel(0) != 0;
            }
        }

        // The column names and the question marks are built in the same loop, so that their
        // numbers can't drift apart. For btw the loop yields the quoted names BtwPercentage and
        // IsDefault with a comma between them, and "?,?" as placeholders. Both texts are made once
        // per table and serve whichever branch below does the inserting.
        std::string kolomlijst, vragen;
        // Runs over kolommen and not over a row, so the statement has the same shape for the whole
        // table and can be prepared once. With the seven columns of landen it gives seven names
        // and "?,?,?,?,?,?,?".
        for (size_t i = 0; i < kolommen.size(); ++i) {
            // The comma goes before each item except the first, so no trailing comma has to be
            // removed. eenheden has a single column and gets one name and a lone "?", without a
            // comma.
            if (i) {
                kolomlijst += ',';
                vragen += ',';
            }
            // get throws when the value isn't a string, so a column list may hold nothing but
            // names. Quoting keeps a name that is also an SQL keyword usable as a column.
            kolomlijst += sql_naam_quoten(kolommen[i].get<std::string>());
            // Unnumbered placeholders are numbered by SQLite from left to right, starting at 1.
            // That is what lets invoegen bind value i of a row to parameter i + 1.
            vragen += '?';
        }
        // Shared by the three branches; negeren is the only difference between them. It captures
        // by reference the column texts, the rows and the name of this pass, and fouten of the
        // whole call, so it must not be kept beyond the current pass of the loop. The two kinds of
        // failure part here: a statement that can't be prepared is returned to the branch, while a
        // refused row is written to fouten and the result is still a success.
        auto invoegen = [&](bool negeren) -> Uitkomst<void> {
            // For reportuserlanguage with negeren false this becomes INSERT INTO
            // reportuserlanguage (ID,Language) VALUES (?,?), with the names quoted and an extra
            // space that SQL ignores. With negeren true, OR IGNORE stands after INSERT, and SQLite
            // then skips a row that breaks a UNIQUE, NOT NULL, CHECK or PRIMARY KEY rule instead
            // of reporting it. The values themselves never become part of the text.
            std::string sql = std::string("INSERT ") + (negeren ? "OR IGNORE" : "") + " INTO " +
                              sql_naam_quoten(tabel) + " (" + kolomlijst + ") VALUES (" + vragen + ")";
            // Prepared once, outside the row loop, and reused for each row. This is also the point
            // where SQLite checks the names: a column in the JSON that the table does not have
            // makes the preparation fail, before a single row of it has been inserted.
            auto s = db.prepare(sql);
            // Returned instead of collected, because the statement is wrong as a whole and not for
            // one row. The branch passes it on and the call ends, so tables later in the loop are
            // not reached. For a "vast" table the listed rows have been deleted by then, which the
            // caller can only undo by rolling back.
            if (!s) return fout(s.error());
            // An empty rijen would simply insert nothing and count as a success.
            for (const auto& rij : rijen) {
                // Has to come before the binding: SQLite refuses new values on a statement that
                // has been stepped and not reset. For the first row it changes nothing, which
                // keeps the loop free of a special case.
                s->opnieuw();
                // JSON arrays count from 0 and SQLite parameters from 1, hence i + 1; the cast
                // turns the size_t into an int index. For btw the row [21,1] puts 21 in parameter
                // 1 and 1 in parameter 2. The loop follows the length of the row and not that of
                // kolommen, so a new row must have exactly one value per column. Numbers and
                // strings take the same path here, as bind_json is handed the JSON value itself.
                for (size_t i = 0; i < rij.size(); ++i) s->bind_json(static_cast<int>(i + 1), rij[i]);
                // Each row is its own statement run. Whether it is also its own transaction
                // depends on the caller: outside a transaction SQLite commits every insert
                // separately, which is slower and leaves a partly filled table after a failure.
                auto r = s->uitvoeren();
                // A row that OR IGNORE skips does not arrive here, since SQLite reports that as a
                // success. What remains are refusals of a plain INSERT, such as a duplicate key,
                // and errors of another sort, such as a locked or full database.
                if (!r) {
                    // The three texts are the Dutch, English and German version of one message.
                    // For landen the English form reads "landen (default): " followed by the
                    // database's error text. The text names the table but not the row, so finding
                    // the culprit means looking at how far the table was filled.
                    fouten.push_back(tekst_format({"{t} (standaard): {e}", "{t} (default): {e}", "{t} (Standard): {e}"},
                                                  {{"t", tabel}, {"e", r.error()}}));
                    // Ends the work on this table at the first refusal. Rows inserted before it
                    // stay, rows after it are not tried: if the third of the five rows of
                    // cardtypes were refused, the first two would be present and the last two
                    // missing. It also keeps one broken table from filling fouten with a message
                    // for each row.
                    break;
                }
            }
            // Reached after a refused row as well, so a success means "the statement could be run"
            // and not "the rows are in". That is what lets the main loop go on with the next
            // table.
            return gelukt();
        };

        // For lists whose content the program dictates. In cardstatus an altered text for key 1
        // goes back to Betaald, while a row added under key 99 stays, because just the listed keys
        // are deleted. In a table without a unique key, such as cardtypes, the delete also removes
        // doubles: two rows with CardType 1 end up as the single row Offerte. Running it again
        // gives the same content.
        if (soort == "vast" && sleutel) {
            // The position of the key within a row, needed because the rows are arrays without
            // names. It stays 0 when the loop finds no match, so an entry's sleutel must be
            // spelled exactly as in its kolommen; otherwise the first column's values would be
            // compared with the key column.
            size_t pos = 0;
            // The key is not always the first column. cardstatus finds CardStatus at position 0,
            // but paymentstatus and peppolcodes begin with UniquePK and find their key at position
            // 1. The comparison is case-sensitive, unlike the treatment of column names in SQL.
            for (size_t i = 0; i < kolommen.size(); ++i)
                if (kolommen[i].get<std::string>() == *sleutel) {
                    // For peppolcodes this gives 1, so the row for NL is deleted by its SchemeID
                    // "9944" and not by its UniquePK 26. A row that has the same scheme under
                    // another UniquePK is therefore replaced as well.
                    pos = i;
                    break;
                }
            // The table and key names are part of the text and the key value is the one parameter.
            // With paymentstatus the statement compares PaymentStatus with the bound value, so
            // [2,1,"Betaald"] removes the rows where PaymentStatus is 1. The comparison uses =,
            // which is never true for NULL, so rows without a key value are left alone.
            auto s = db.prepare("DELETE FROM " + sql_naam_quoten(tabel) + " WHERE " + sql_naam_quoten(*sleutel) + " = ?");
            // This fails when the table lacks the key column, for instance. Nothing of this table
            // has been deleted yet at this point, but the tables handled earlier in the loop have
            // been changed already.
            if (!s) return fout(s.error());
            // Removes the old version of all listed rows before the first new one goes in. In
            // tables such as cardlogtypes and cardstatus the key is the primary key, so a plain
            // INSERT would be refused while the old row is still there. A key that isn't present
            // deletes nothing and is no error, which makes the same path work for an empty table.
            for (const auto& rij : rijen) {
                // Same rule as in invoegen: the statement must be reset before the next key can be
                // bound.
                s->opnieuw();
                // Guards the index, since reading past the end of a const JSON array is undefined.
                // A row too short to hold the key gets NULL instead, and a comparison with NULL
                // matches no row, so nothing is deleted for it.
                if (pos < rij.size()) s->bind_json(1, rij[pos]);
                else s->bind(1, nullptr);
                (void)s->uitvoeren();
            }
            // A plain INSERT, so that a clash is reported and not hidden. The delete has freed the
            // listed keys, but a row can still be refused by another unique column: peppolcodes is
            // cleared by SchemeID and also brings its own UniquePK values. Such a refusal ends up
            // in fouten through invoegen.
            auto r = invoegen(false);
            // Sees only a failed preparation, because invoegen handles refused rows itself.
            // Returning here leaves the table without its listed rows, so the caller should have a
            // transaction around the call that it can roll back.
            if (!r) return fout(r.error());
        } else if (soort == "aanvullen" && sleutel) {
            // With true the INSERT gets OR IGNORE and no delete goes before it, so existing rows
            // are never changed by this branch. A menu item that the user has hidden keeps its
            // IsVisible value, where the "vast" route would have put the listed value back. Which
            // rows are skipped is decided by the constraints of the table itself, not by a
            // comparison in this code.
            auto r = invoegen(true);
            // OR IGNORE works on constraint conflicts while a row is inserted. It does not cover a
            // missing column or another fault in the statement, so the preparation can fail here
            // just as in the other branches.
            if (!r) return fout(r.error());
        } else if (soort == "als_leeg") {
            // Start values that belong to the user afterwards. One remaining row is enough to keep
            // the list out: with just "uur" left in eenheden nothing is added, but once the table
            // has been emptied completely the next run fills it again. Changed rates in valuta or
            // urenrittentarieven are kept for the same reason. When the count failed, the insert
            // is tried anyway, and its result decides what the caller gets to hear.
            if (leeg || leeg_mislukt) {
                // A plain INSERT is enough, as an empty table has no rows to clash with. Several
                // lists bring their own ids: kostenplaats gets 1 to 6, and since that column is
                // AUTOINCREMENT in the base structure, a row added later without an id gets 7 or
                // higher. If the count had failed and the table does hold rows, a clash on such an
                // id is reported in fouten.
                auto r = invoegen(false);
                // Again just for a statement that could not be prepared. Nothing has been deleted
                // in this branch, so the table itself is as it was; the call still ends and the
                // tables after it are not handled.
                if (!r) return fout(r.error());
            }
        }
    }
    // A filled list is returned as a success too. Whether a refused row is serious enough to stop
    // or roll back is left to the caller, who has to look at the list to notice it.
    return fouten;
}

}  // namespace vz
