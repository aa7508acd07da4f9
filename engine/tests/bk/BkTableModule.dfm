object BkTableModule: TBkTableModule
  OldCreateOrder = False
  object Clients: TbkTable
    DatabaseName = 'vavuz'
  end
  object Cases: TbkTable
    DatabaseName = 'vavuz'
  end
end
