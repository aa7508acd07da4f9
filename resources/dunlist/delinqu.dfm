object Delinqf: TDelinqf
  Left = 200
  Top = 100
  Width = 463
  Height = 427
  Caption = 'Delinquent Accounts'
  Color = clBtnFace
  Constraints.MaxWidth = 584
  Constraints.MinWidth = 400
  Font.Color = clWindowText
  Font.Height = -10
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsMDIForm
  Menu = MainMenu1
  Position = poDesktopCenter
  Scaled = False
  OnCreate = FormCreate
  OnShow = FormShow
  OnCloseQuery = FormCloseQuery
  PixelsPerInch = 96
  TextHeight = 13
  object PanelTopLine: TPanel
    Left = 0
    Top = 0
    Width = 455
    Height = 3
    Align = alTop
    BevelOuter = bvNone
    Color = clRed
    TabOrder = 0
  end
  object ButtonPanel: TPanel
    Left = 340
    Top = 180
    Width = 102
    Height = 164
    BevelOuter = bvNone
    Enabled = False
    TabOrder = 1
    Font.Color = clBlue
    Font.Height = -12
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    object SaveBitBtn: TBitBtn
      Left = 8
      Top = 4
      Width = 86
      Height = 24
      TabOrder = 0
      Caption = '&Save'
      NumGlyphs = 2
      OnClick = SaveBitBtnClick
    end
    object NextBitBtn: TBitBtn
      Left = 8
      Top = 30
      Width = 86
      Height = 24
      TabOrder = 1
      Caption = '&Next'
      NumGlyphs = 2
      OnClick = NextBitBtnClick
    end
    object PriorBitBtn: TBitBtn
      Left = 8
      Top = 56
      Width = 86
      Height = 24
      TabOrder = 2
      Caption = '&Prior'
      NumGlyphs = 2
      OnClick = PriorBitBtnClick
    end
    object DeleteBitBtn: TBitBtn
      Left = 8
      Top = 82
      Width = 86
      Height = 24
      TabOrder = 3
      Caption = 'De&lete'
      NumGlyphs = 2
      OnClick = DeleteBitBtnClick
    end
    object HelpBitBtn: TBitBtn
      Left = 8
      Top = 108
      Width = 86
      Height = 24
      TabOrder = 4
      Kind = bkHelp
    end
    object ExitBitBtn: TBitBtn
      Left = 8
      Top = 134
      Width = 86
      Height = 24
      TabOrder = 5
      Caption = 'E&xit'
      Cancel = True
      Default = True
      ModalResult = 2
      OnClick = ExitBitBtnClick
    end
  end
  object MainMenu1: TMainMenu
    Left = 8
    Top = 8
    object File1: TMenuItem
      Caption = '&File'
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = ExitBitBtnClick
      end
      object Print1: TMenuItem
        Caption = 'P&rint'
        OnClick = Print1Click
      end
    end
    object Edit1: TMenuItem
      Caption = '&Edit'
      object ViewNotes1: TMenuItem
        Caption = 'Select &Case'
        OnClick = ViewNotes1Click
      end
    end
    object Options1: TMenuItem
      Caption = '&Options'
      object SelectCaseBy1: TMenuItem
        Caption = 'Select Case By . . .'
        object ClientCodeCaseSuffix1: TMenuItem
          Caption = 'Client Code/Case Suffix'
          Tag = 1
          OnClick = ClientCodeCaseSuffix1Click
        end
        object ClientNameCaseSuffix1: TMenuItem
          Caption = 'Client Name/CaseSuffix'
          Tag = 2
          OnClick = ClientCodeCaseSuffix1Click
        end
        object CaseSuffixOnly1: TMenuItem
          Caption = 'Case Suffix only'
          Tag = 3
          OnClick = ClientCodeCaseSuffix1Click
        end
        object AlternateIdentifier1: TMenuItem
          Caption = 'Alternate Identifier'
          Tag = 4
          OnClick = ClientCodeCaseSuffix1Click
        end
      end
      object ListCasesInNumericOrder1: TMenuItem
        Caption = 'List Cases in Numeric Order'
        Hint = 'Case Suffixes will be right-justified in the drop down list.'
      end
    end
    object Help1: TMenuItem
      Caption = '&Help'
    end
  end
  object Sysop1TB: TvxBkTable
    DatabaseName = 'vavuz'
    Left = 40
    Top = 8
    object Sysop1TBDateFmt: TStringField
      FieldName = 'DateFmt'
      Size = 1
    end
    object Sysop1TBCaseID: TStringField
      FieldName = 'CaseID'
      Size = 1
    end
    object Sysop1TBUniqueCaseSuffix: TStringField
      FieldName = 'UniqueCaseSuffix'
      Size = 1
    end
    object Sysop1TBExitRemind: TStringField
      FieldName = 'ExitRemind'
      Size = 1
    end
    object Sysop1TBAltIDCap: TStringField
      FieldName = 'AltIDCap'
      Size = 1
    end
  end
  object ImageList1: TImageList
    Left = 104
    Top = 8
  end
  object SysopDS: TDataSource
    DataSet = Sysop1TB
    Left = 72
    Top = 8
  end
end
