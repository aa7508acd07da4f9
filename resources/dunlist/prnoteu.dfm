object PrNotef: TPrNotef
  Left = 100
  Top = 100
  Width = 640
  Height = 480
  Caption = 'PrNotef'
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Scaled = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object NoteTable: TvxBkTable
    DatabaseName = 'vavuz'
    TableName = 'DELINQUENT NOTES'
    Left = 8
    Top = 8
    object NoteTableAutoIncrement: TAutoIncField
      FieldName = 'AutoIncrement'
    end
    object NoteTableClientCode: TStringField
      FieldName = 'ClientCode'
      Size = 7
      Transliterate = False
    end
    object NoteTableCaseSuffix: TStringField
      FieldName = 'CaseSuffix'
      Size = 7
      Transliterate = False
    end
    object NoteTableNoteNumber: TStringField
      FieldName = 'NoteNumber'
      Size = 1
    end
    object NoteTableNote: TStringField
      FieldName = 'Note'
      Size = 78
      Transliterate = False
    end
  end
end
